// A soft glow: each texel's colour plus a quarter of the 5 x 5 average around it, alpha kept,
// times the vertex colour. The runner reads the texel size from the texture drawn.
sampler2D zb_BaseTexture : register(s0);
static const float2 texel = float2(1.0 / 384.0, 1.0 / 216.0);  // the application surface

float4 main(float4 colour : COLOR0, float2 texcoord : TEXCOORD0) : COLOR0 {
    float4 base = tex2D(zb_BaseTexture, texcoord);
    float3 sum = 0.0;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++)
            sum += tex2D(zb_BaseTexture, texcoord + float2(x, y) * texel).rgb;
    return colour * float4(min(base.rgb + sum / 25.0 * 0.25, 1.0), base.a);
}
