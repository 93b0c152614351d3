// The drawn colour turned over: (1 - r, 1 - g, 1 - b) of the vertex colour times the texture, alpha kept.
sampler2D zb_BaseTexture : register(s0);

float4 main(float4 colour : COLOR0, float2 texcoord : TEXCOORD0) : COLOR0 {
    float4 c = colour * tex2D(zb_BaseTexture, texcoord);
    return float4(1.0 - c.rgb, c.a);
}
