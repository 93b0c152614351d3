// The software device's class and its vertex and triangle records (private to platform/gfx).
#pragma once

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/RowPool.h"
#include "platform/gfx/SoftRaster.h"

#include <vector>

namespace zb::gfx {

namespace soft {

constexpr double kGuard = 1048576.0;  // screen coordinates kept within +-2^20 pixels

// A vertex in clip space with its attributes (colour as a, r, g, b in 0..255).
struct CVert {
    double x, y, z, w;
    double c[4];
    double u, v;
};

// A vertex in screen space; fog is the fog distance.
struct SVert {
    double x, y, z;
    double c[4];
    double u, v;
    double fog;
    double q;  // 1 / w
};

// A fetched vertex with its clip test and, when it is inside the clip volume, its screen position.
struct Corner {
    CVert c;
    SVert s;
    bool inside;
};

// A clip plane a*x + b*y + c*z + d*w >= 0.
struct Plane {
    double a, b, c, d;
    double Dist(const CVert& v) const { return a * v.x + b * v.y + c * v.z + d * v.w; }
};

// A filled triangle waiting to be rasterised: clockwise vertices, snapped to 1/256 pixel, covering
// columns x0 to x1 of the clip rectangle. An upright rectangle is queued as its first three corners.
// The vertices are the caller's while the triangle is drawn at once, the queue's own while it waits.
struct ScreenTri {
    const SVert* v[3];
    int64_t X[3], Y[3];
    uint32_t flat;
    bool rect;
    int x0, x1;
};

// The rows a waiting triangle covers inside the clip rectangle (inclusive).
struct RowSpan {
    int top, bottom;
};

// One edge of a snapped triangle; bias -1 leaves samples on it out (not a top or left edge).
struct Edge {
    int64_t ax, ay, dx, dy, bias;
};

// A waiting triangle made ready to draw: attribute planes, span shader, columns and edges.
struct Prepared {
    Tri t;
    SpanFn span = nullptr;
    int64_t x0 = 0, x1 = 0;
    Edge e[3] = {};
    bool rect = false;
};

// b > 0
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
// Colour channels (a, r, g, b in 0..255) rounded into an ARGB word.
uint32_t PackC(const double c[4]);

} // namespace soft

class SoftDevice final : public DeviceBase {
public:
    using DeviceBase::DeviceBase;
    bool IsNull() const override { return false; }
    void SetThreadCount(int n) override { pool_.SetThreads(n); }
    int ThreadCount() const override { return pool_.Threads(); }
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    void Draw(Prim type, const VertexLayout& layout, const void* vertices, int primitiveCount) override;
    bool StretchRect(Texture* src, const Rect& srcRect, Texture* dst, const Rect& dstRect, bool linear) override;

private:
    using CVert = soft::CVert;
    using SVert = soft::SVert;

    Rect ClipRect() const;
    float* DepthOf(Texture* t);
    void BuildCtx();
    bool ToScreen(const CVert& v, SVert& out) const;
    bool Inside(const CVert& v) const;
    // The clip test and screen position of a corner's vertex.
    void Project(soft::Corner& k) const;
    // The colour of a flat-shaded triangle from its leading vertex; unused (0) when shading is smooth.
    uint32_t FlatColour(const CVert& leading) const { return ctx_.flatShade ? soft::PackC(leading.c) : 0; }
    void Triangle(const CVert& a, const CVert& b, const CVert& c, uint32_t flatColour);
    void Triangle(const soft::Corner& a, const soft::Corner& b, const soft::Corner& c, uint32_t flatColour);
    // A triangle that crosses the clip volume's planes, cut down to the part inside.
    void ClippedTriangle(const CVert& a, const CVert& b, const CVert& c, uint32_t flatColour);
    void TriangleScreen(const SVert& a, const SVert& b, const SVert& c, uint32_t flatColour);
    // The same with the corners already in the record to be queued (which may reorder them).
    void TriangleScreen(soft::ScreenTri& st, uint32_t flatColour);
    void Line(const CVert& a, const CVert& b);
    void LineScreen(const SVert& a, const SVert& b);
    void Point(const CVert& a);
    void Pixel(int x, int y, const SVert& s);
    void FetchVertex(const uint8_t* base, const VertexLayout& l, int i, CVert& out) const;
    // Lighting of the draw: on when RS_LIGHTING is set and the vertices carry a normal.
    void PrepareLighting(const VertexLayout& l);
    // Colour channels (a, r, g, b in 0..255) of a lit vertex.
    void LightVertex(const float pos[3], const float normal[3], uint32_t colour, bool hasColour, double c[4]) const;

    // Filled triangles of a draw shared between threads wait in a queue until the draw ends, then go
    // out by bands of rows; on one thread each is drawn at once.
    void QueueTriangle(soft::ScreenTri& st, uint32_t flatColour);
    bool Rectangle(const CVert& a, const CVert& b, const CVert& c, const CVert& e);
    void TriangleList(const uint8_t* base, const VertexLayout& layout, int primitiveCount);
    void Submit(const soft::ScreenTri& st, soft::RowSpan rows, int64_t work);
    void RasterQueue();
    bool Prepare(const soft::ScreenTri& st, soft::Prepared& p) const;
    void RasterPrepared(const soft::Prepared& p, int64_t y0, int64_t y1) const;
    void RasterNarrow(const soft::Prepared& p, int64_t y0, int64_t y1) const;
    static void PrepareTask(int chunk, void* self);
    static void BandTask(int band, void* self);

    // A pixel program's texels: stage 0 read through a copy the program makes for the draw.
    void PrepareTexels(Prim type, const VertexLayout& layout, const void* vertices, int primitiveCount);
    static void TexelTask(int band, void* self);

    soft::Ctx ctx_;
    double wvp_[16] = {};
    bool lit_ = false;
    double normalM_[9] = {};  // inverse transpose of the world matrix's upper 3 x 3
    bool wFog_ = false;
    soft::Plane planes_[7] = {};
    bool pretransformed_ = false;

    RowPool pool_;
    std::vector<soft::ScreenTri> queue_;
    std::vector<soft::RowSpan> queueRows_;
    std::vector<soft::SVert> queueVerts_;  // three for each waiting triangle
    int64_t queueWork_ = 0;  // bounding-box pixels of the queue
    std::vector<soft::Prepared> prepared_;  // for a draw shared between threads
    soft::Prepared scratch_;                // for a triangle drawn at once
    std::vector<uint8_t> ready_;
    int chunks_ = 1, bands_ = 1;

    std::vector<uint32_t> texels_;
    TexelRegion region_;
    int texelBands_ = 1;
};

} // namespace zb::gfx
