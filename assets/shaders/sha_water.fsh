// The picture rippled sideways by a cosine of its height that moves with time; opaque, no vertex colour.
sampler2D zb_BaseTexture : register(s0);
float time;

float4 main(float4 colour : COLOR0, float2 texcoord : TEXCOORD0) : COLOR0 {
    float2 uv = float2(texcoord.x + cos(texcoord.y * 8.0 + time * 0.08) * 0.004, texcoord.y);
    return float4(tex2D(zb_BaseTexture, uv).rgb, 1.0);
}
