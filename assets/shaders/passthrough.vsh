// Vertex stage of every shader of the game: the position by the world-view-projection matrix,
// the colour and the texture coordinate passed through.
float4x4 zb_Matrices[5];

struct VertexIn {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 texcoord : TEXCOORD0;
};

struct VertexOut {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 texcoord : TEXCOORD0;
};

VertexOut main(VertexIn v) {
    VertexOut o;
    o.position = mul(v.position, zb_Matrices[4]);
    o.colour = v.colour;
    o.texcoord = v.texcoord;
    return o;
}
