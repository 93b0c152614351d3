// Filled triangles of the software device: attribute set-up, edge walking, and the bands of rows
// that share a draw between threads.
#include "platform/gfx/SoftDevice.h"

#include <cmath>

namespace zb::gfx {

using soft::Ctx;
using soft::FloorDiv;
using soft::PackC;
using soft::SVert;
using soft::Tri;

namespace {

// Draws smaller than this many bounding-box pixels stay on the calling thread.
constexpr int64_t kSplitWork = 16384;
// Bands are at least this many rows high.
constexpr int kMinBandRows = 4;
// Triangles narrower than this many columns test their pixels instead of walking their edges.
constexpr int64_t kNarrowColumns = 16;

} // namespace

// Makes a queued triangle ready to draw: column bounds, edges, attribute planes and span shader.
// False when it covers no column of the clip rectangle.
bool SoftDevice::Prepare(const soft::ScreenTri& st, soft::Prepared& p) const {
    const Ctx& cx = ctx_;
    const int64_t* X = st.X;
    const int64_t* Y = st.Y;
    const SVert* const* v = st.v;
    const uint32_t flatColour = st.flat;
    p.rect = st.rect;
    p.x0 = st.x0;
    p.x1 = st.x1;
    if (p.x0 > p.x1) return false;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        soft::Edge& e = p.e[i];
        e.ax = X[i];
        e.ay = Y[i];
        e.dx = X[j] - X[i];
        e.dy = Y[j] - Y[i];
        bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        e.bias = topLeft ? 0 : -1;
    }
    // Every field of the planes is written below, computed or left at Tri{}'s value, group by group:
    // clearing the whole record first costs more than the rest of the set-up of a small triangle.
    Tri& t = p.t;
    t.q0 = 1;
    t.dqdx = t.dqdy = 0;
    t.flat = 0xFFFFFFFFu;
    t.colMode = 0;

    // Attribute planes from the snapped positions.
    double fx[3], fy[3];
    for (int i = 0; i < 3; ++i) {
        fx[i] = double(X[i]) / 256.0;
        fy[i] = double(Y[i]) / 256.0;
    }
    t.ox = fx[0];
    t.oy = fy[0];
    double x10 = fx[1] - fx[0], y10 = fy[1] - fy[0], x20 = fx[2] - fx[0], y20 = fy[2] - fy[0];
    double A = x10 * y20 - x20 * y10;
    auto plane = [&](double a0, double a1, double a2, double& base, double& ddx, double& ddy) {
        double d1 = a1 - a0, d2 = a2 - a0;
        base = a0;
        ddx = (d1 * y20 - d2 * y10) / A;
        ddy = (d2 * x10 - d1 * x20) / A;
    };
    // Affine triangles without a pixel program read a one-texel white texture as no texture: it
    // would only multiply colours by white, which keeps them (Modulate by 0xFFFFFFFF is exact).
    const bool perspective = !(v[0]->q == v[1]->q && v[1]->q == v[2]->q);
    const bool sampled = cx.tex && !(cx.texWhite && !cx.program && !perspective);
    int texMode = 0;
    if (sampled) {
        double tw = cx.tw, th = cx.th;
        plane(v[0]->u * tw, v[1]->u * tw, v[2]->u * tw, t.u0, t.dudx, t.dudy);
        plane(v[0]->v * th, v[1]->v * th, v[2]->v * th, t.v0, t.dvdx, t.dvdy);
        double foot = std::max({std::fabs(t.dudx), std::fabs(t.dvdx), std::fabs(t.dudy), std::fabs(t.dvdy)});
        uint32_t filter = foot > 1.0 ? cx.minFilter : cx.magFilter;
        t.linear = filter == FILTER_LINEAR;
        t.dU = soft::FloorToInt(t.dudx * 65536.0 + 0.5);
        t.dV = soft::FloorToInt(t.dvdx * 65536.0 + 0.5);
        double uMin = std::min({v[0]->u, v[1]->u, v[2]->u}) * tw, uMax = std::max({v[0]->u, v[1]->u, v[2]->u}) * tw;
        double vMin = std::min({v[0]->v, v[1]->v, v[2]->v}) * th, vMax = std::max({v[0]->v, v[1]->v, v[2]->v}) * th;
        double m = t.linear ? 0.5 : 0.0;
        bool inU = cx.addrU == ADDRESS_CLAMP || (uMin >= m && uMax <= tw - m);
        bool inV = cx.addrV == ADDRESS_CLAMP || (vMin >= m && vMax <= th - m);
        texMode = (inU && inV) ? (t.linear ? 2 : 1) : 3;
    } else {
        t.u0 = t.dudx = t.dudy = t.v0 = t.dvdx = t.dvdy = 0;
        t.linear = false;
        t.dU = t.dV = 0;
    }
    int colMode = 0;
    if (!cx.tex || cx.modulate) {
        bool flat = cx.flatShade;
        if (!flat) {
            flat = true;
            for (int k = 0; k < 4; ++k)
                if (v[0]->c[k] != v[1]->c[k] || v[0]->c[k] != v[2]->c[k]) flat = false;
        }
        if (flat) {
            t.flat = cx.flatShade ? flatColour : PackC(v[0]->c);
            colMode = (cx.tex && t.flat == 0xFFFFFFFFu) ? 0 : 1;
        } else {
            colMode = 2;
            for (int k = 0; k < 4; ++k) {
                plane(v[0]->c[k], v[1]->c[k], v[2]->c[k], t.c0[k], t.dcdx[k], t.dcdy[k]);
                t.dC[k] = int32_t(std::clamp<int64_t>(soft::FloorToInt(t.dcdx[k] * 65536.0 + 0.5), -(1 << 30), 1 << 30));
            }
        }
    }
    if (colMode != 2)
        for (int k = 0; k < 4; ++k) {
            t.c0[k] = t.dcdx[k] = t.dcdy[k] = 0;
            t.dC[k] = 0;
        }
    if (!cx.simple) {
        plane(v[0]->z, v[1]->z, v[2]->z, t.z0, t.dzdx, t.dzdy);
        plane(v[0]->fog, v[1]->fog, v[2]->fog, t.f0, t.dfdx, t.dfdy);
    } else {
        t.z0 = t.dzdx = t.dzdy = t.f0 = t.dfdx = t.dfdy = 0;
    }
    soft::SpanFn span = soft::SelectSpan(texMode, colMode, cx.simple, cx.depthOnly, cx.colourMap != nullptr);
    if (cx.program) {
        // Planes of 1 / w and of attributes over w, uv in texture units.
        double q[3] = {v[0]->q, v[1]->q, v[2]->q};
        plane(q[0], q[1], q[2], t.q0, t.dqdx, t.dqdy);
        plane(v[0]->u * q[0], v[1]->u * q[1], v[2]->u * q[2], t.u0, t.dudx, t.dudy);
        plane(v[0]->v * q[0], v[1]->v * q[1], v[2]->v * q[2], t.v0, t.dvdx, t.dvdy);
        for (int k = 0; k < 4; ++k)
            plane(v[0]->c[k] * q[0], v[1]->c[k] * q[1], v[2]->c[k] * q[2], t.c0[k], t.dcdx[k], t.dcdy[k]);
        plane(v[0]->z, v[1]->z, v[2]->z, t.z0, t.dzdx, t.dzdy);
        plane(v[0]->fog, v[1]->fog, v[2]->fog, t.f0, t.dfdx, t.dfdy);
        t.flat = cx.flatShade ? flatColour : 0;
        t.colMode = cx.flatShade ? 1 : 2;
        span = soft::SpanProgram;
    } else if (perspective) {
        // Perspective: attributes over w and 1 / w are linear on screen.
        double q[3] = {v[0]->q, v[1]->q, v[2]->q};
        plane(q[0], q[1], q[2], t.q0, t.dqdx, t.dqdy);
        if (cx.tex) {
            double tw = cx.tw, th = cx.th;
            plane(v[0]->u * tw * q[0], v[1]->u * tw * q[1], v[2]->u * tw * q[2], t.u0, t.dudx, t.dudy);
            plane(v[0]->v * th * q[0], v[1]->v * th * q[1], v[2]->v * th * q[2], t.v0, t.dvdx, t.dvdy);
        }
        if (colMode == 2)
            for (int k = 0; k < 4; ++k)
                plane(v[0]->c[k] * q[0], v[1]->c[k] * q[1], v[2]->c[k] * q[2], t.c0[k], t.dcdx[k], t.dcdy[k]);
        t.colMode = colMode;
        span = soft::SpanPerspective;
    }

    p.span = span;
    return true;
}

// Rows y0 to y1 of a narrow triangle: each row's columns are those where every edge function is not
// negative, tested column by column. An edge's function at (x, y) is K(y) - 256 dy x, with K(y) the
// numerator whose floor quotient bounds the row in the walk below, so both give the same columns.
void SoftDevice::RasterNarrow(const soft::Prepared& p, int64_t y0, int64_t y1) const {
    int64_t K[3], down[3], across[3];
    for (int i = 0; i < 3; ++i) {
        const soft::Edge& ed = p.e[i];
        K[i] = ed.dx * (y0 * 256 - ed.ay) + ed.dy * ed.ax + ed.bias - 256 * ed.dy * p.x0;
        down[i] = 256 * ed.dx;
        across[i] = 256 * ed.dy;
    }
    for (int64_t y = y0; y <= y1; ++y) {
        int64_t f0 = K[0], f1 = K[1], f2 = K[2], x = p.x0;
        for (; x <= p.x1 && (f0 | f1 | f2) < 0; ++x) {
            f0 -= across[0];
            f1 -= across[1];
            f2 -= across[2];
        }
        const int64_t lo = x;
        for (; x <= p.x1 && (f0 | f1 | f2) >= 0; ++x) {
            f0 -= across[0];
            f1 -= across[1];
            f2 -= across[2];
        }
        if (x > lo) p.span(ctx_, p.t, int(y), int(lo), int(x - 1));
        for (int i = 0; i < 3; ++i) K[i] += down[i];
    }
}

// Draws rows y0 to y1 (inside the triangle's rows) of a prepared triangle. The edges are walked
// exactly from row y0, so a row comes out the same whichever band draws it.
void SoftDevice::RasterPrepared(const soft::Prepared& p, int64_t y0, int64_t y1) const {
    const Ctx& cx = ctx_;
    if (p.rect) {
        if (soft::UnscaledRect(cx, p.t, p.span, int(y0), int(y1), int(p.x0), int(p.x1))) return;
        for (int64_t y = y0; y <= y1; ++y) p.span(cx, p.t, int(y), int(p.x0), int(p.x1));
        return;
    }
    if (p.x1 - p.x0 < kNarrowColumns) {
        RasterNarrow(p, y0, y1);
        return;
    }
    // Each edge's bound on a row is floor(K / D), stepped exactly from row to row.
    struct Walk {
        int64_t q, r, D, qs, rs, K, stepK;
        int dir;  // 1 right bound, -1 left bound, 0 horizontal edge
    } w[3];
    for (int i = 0; i < 3; ++i) {
        const soft::Edge& ed = p.e[i];
        Walk& k = w[i];
        k.K = ed.dx * (y0 * 256 - ed.ay) + ed.dy * ed.ax + ed.bias;
        k.stepK = 256 * ed.dx;
        k.dir = ed.dy > 0 ? 1 : (ed.dy < 0 ? -1 : 0);
        if (k.dir != 0) {
            k.D = 256 * (ed.dy > 0 ? ed.dy : -ed.dy);
            k.q = FloorDiv(k.K, k.D);
            k.r = k.K - k.q * k.D;
            k.qs = FloorDiv(k.stepK, k.D);
            k.rs = k.stepK - k.qs * k.D;
        }
    }
    for (int64_t y = y0; y <= y1; ++y) {
        int64_t lo = p.x0, hi = p.x1;
        bool empty = false;
        for (Walk& k : w) {
            if (k.dir > 0) hi = std::min(hi, k.q);
            else if (k.dir < 0) lo = std::max(lo, -k.q);
            else if (k.K < 0) empty = true;
            if (k.dir != 0) {
                k.q += k.qs;
                k.r += k.rs;
                if (k.r >= k.D) {
                    k.r -= k.D;
                    ++k.q;
                }
            } else {
                k.K += k.stepK;
            }
        }
        if (!empty && lo <= hi) p.span(cx, p.t, int(y), int(lo), int(hi));
    }
}

void SoftDevice::PrepareTask(int chunk, void* self) {
    auto* d = static_cast<SoftDevice*>(self);
    size_t n = d->queue_.size(), chunks = size_t(d->chunks_);
    for (size_t i = n * size_t(chunk) / chunks; i < n * size_t(chunk + 1) / chunks; ++i)
        d->ready_[i] = d->Prepare(d->queue_[i], d->prepared_[i]);
}

void SoftDevice::BandTask(int band, void* self) {
    const auto* d = static_cast<const SoftDevice*>(self);
    int rows = d->ctx_.clipB - d->ctx_.clipT;
    int top = d->ctx_.clipT + int(int64_t(rows) * band / d->bands_);
    int bottom = d->ctx_.clipT + int(int64_t(rows) * (band + 1) / d->bands_);
    for (size_t i = 0; i < d->queue_.size(); ++i) {
        const soft::RowSpan& r = d->queueRows_[i];
        if (!d->ready_[i] || r.bottom < top || r.top >= bottom) continue;
        d->RasterPrepared(d->prepared_[i], std::max(r.top, top), std::min(r.bottom, bottom - 1));
    }
}

// Draws the queued triangles in order. A large draw is prepared in chunks and then cut into bands
// of rows, both shared out on the pool; each band keeps the draw order, so every pixel ends as one
// thread would leave it.
void SoftDevice::RasterQueue() {
    if (queue_.empty()) return;
    for (size_t i = 0; i < queue_.size(); ++i)
        for (size_t k = 0; k < 3; ++k) queue_[i].v[k] = &queueVerts_[3 * i + k];
    int rows = ctx_.clipB - ctx_.clipT;
    int threads = pool_.Threads();
    bands_ = 1;
    if (threads > 1 && queueWork_ >= kSplitWork) bands_ = std::min(threads * 2, rows / kMinBandRows);
    if (bands_ > 1) {
        ++stats_.splitDraws;
        if (prepared_.size() < queue_.size()) prepared_.resize(queue_.size());
        ready_.assign(queue_.size(), 0);
        chunks_ = int(std::min<size_t>(size_t(threads) * 2, queue_.size()));
        pool_.Run(chunks_, PrepareTask, this);
        pool_.Run(bands_, BandTask, this);
    } else {
        soft::Prepared p;
        for (size_t i = 0; i < queue_.size(); ++i)
            if (Prepare(queue_[i], p)) RasterPrepared(p, queueRows_[i].top, queueRows_[i].bottom);
    }
    queue_.clear();
    queueRows_.clear();
    queueVerts_.clear();
    queueWork_ = 0;
}

} // namespace zb::gfx
