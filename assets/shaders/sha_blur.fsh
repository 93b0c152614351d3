// A box blur: every channel the 3 x 3 average of the texels around, times the vertex colour.
// The runner reads the texel size from the texture drawn.
sampler2D zb_BaseTexture : register(s0);
static const float2 texel = float2(1.0 / 384.0, 1.0 / 216.0);  // the application surface

float4 main(float4 colour : COLOR0, float2 texcoord : TEXCOORD0) : COLOR0 {
    float4 sum = 0.0;
    for (int y = -1; y <= 1; y++)
        for (int x = -1; x <= 1; x++)
            sum += tex2D(zb_BaseTexture, texcoord + float2(x, y) * texel);
    return colour * sum / 9.0;
}
