// The vertex batcher: merge and flush rules, draw-call counts, growth, the three feeding methods.
#include "GfxFixture.h"

using namespace zb::gfx;

using Batcher = GfxTest;

TEST_F(Batcher, SameTextureAndStatesShareOneDrawCall) {
    // Empties the batch first, so that vertices left from the setup are not counted with the quads
    // below.
    BatchFlush();
    uint64_t draws = DeviceDraws(), prims = g_GfxDevice->Stats().primitives;
    DrawQuad(g_WhiteTexture, 0, 0, 2, 2);
    DrawQuad(g_WhiteTexture, 4, 0, 6, 2);
    BatchFlush();
    EXPECT_EQ(DeviceDraws(), draws + 1);
    // Each quad goes in as two triangles, so two quads add four primitives.
    EXPECT_EQ(g_GfxDevice->Stats().primitives, prims + 4);  // 12 vertices
    // A blend-mode change between them splits the batch.
    DrawQuad(g_WhiteTexture, 0, 0, 2, 2);
    GR_SetBlendMode(1);
    DrawQuad(g_WhiteTexture, 4, 0, 6, 2);
    BatchFlush();
    // One draw for the merged pair above, then one for the quad on each side of the blend change.
    EXPECT_EQ(DeviceDraws(), draws + 3);
}

TEST_F(Batcher, TextureTypeOrLayoutChangesFlush) {
    DeviceTexture* other = DeviceTexture_Create(2, 2, 0, kTexFormatA8R8G8B8);
    BatchFlush();
    uint64_t draws = DeviceDraws();
    DrawQuad(g_WhiteTexture, 0, 0, 1, 1);
    DrawQuad(other, 0, 0, 1, 1);                   // texture
    BatchAllocVerts(2, other, 24, 2);              // type
    BatchAllocVerts(2, other, 16, 2);              // layout
    BatchFlush();
    // Three changes cut the four requests into four batches; the last one is drawn by the closing
    // flush.
    EXPECT_EQ(DeviceDraws(), draws + 4);
    // Freed only after the flush, because pending batches still refer to the texture.
    DeviceTexture_Free(other);
}

TEST_F(Batcher, StripsFansAndLineStripsAreNeverMerged) {
    // Joining two strips or fans would link the end of one to the start of the next and draw
    // shapes that were not asked for. So two requests with equal type, texture and stride still
    // cost two draws.
    for (int type : {3, 5, 6}) {
        BatchFlush();
        uint64_t draws = DeviceDraws();
        for (int i = 0; i < 2; ++i) {
            auto* v = static_cast<QV*>(BatchAllocVerts(type, g_WhiteTexture, 24, 4));
            // k & 1 gives x = 0, 4, 0, 4 and k >> 1 gives y = 0, 0, 4, 4, the corners of a square
            // in zigzag order.
            for (int k = 0; k < 4; ++k) v[k] = QV{float(k & 1) * 4, float(k >> 1) * 4, 0, 0xFFFFFFFFu, 0, 0};
        }
        BatchFlush();
        EXPECT_EQ(DeviceDraws(), draws + 2) << type;
    }
    // Lists do merge.
    BatchFlush();
    uint64_t draws = DeviceDraws();
    BatchAllocVerts(2, nullptr, 16, 2);
    BatchAllocVerts(2, nullptr, 16, 2);
    BatchFlush();
    EXPECT_EQ(DeviceDraws(), draws + 1);
}

TEST_F(Batcher, FlushWithNothingPendingAppliesStates) {
    BatchFlush();
    GR_SetBlendMode(1);
    // Setting the blend mode does not reach the device at once. The flush carries it over, even
    // when there are no vertices to draw.
    EXPECT_NE(g_GfxDevice->GetRenderState(RS_DESTBLEND), BLEND_ONE);
    BatchFlush();
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_DESTBLEND), BLEND_ONE);
}

TEST_F(Batcher, UnallocGivesBackVertices) {
    BatchFlush();
    uint64_t prims = g_GfxDevice->Stats().primitives;
    BatchAllocVerts(4, nullptr, 16, 9);
    BatchUnallocVerts(3);
    BatchFlush();
    // 9 - 3 = 6 vertices remain, which make two triangles.
    EXPECT_EQ(g_GfxDevice->Stats().primitives, prims + 2);
}

TEST_F(Batcher, LargeRequestsGrowByDoubling) {
    EXPECT_EQ(BatchMaxVerts(), 65536);
    // This is 65536 vertices of 36 bytes.
    EXPECT_EQ(BatchMaxBytes(), 2359296);
    BatchAllocVerts(4, nullptr, 36, 10000);
    // The request is 10000 * 36 = 360000 bytes. Half of 589824 is 294912 and would not hold it, so
    // doubling stops here.
    EXPECT_EQ(Batch_RingCapacity(), 589824);
    BatchFlush();
    // Pending vertices are flushed before the method changes; the second method must then grow to
    // the same size.
    Batch_SetMethod(2);
    BatchAllocVerts(4, nullptr, 36, 10000);
    EXPECT_EQ(Batch_SystemCapacity(), 589824);
    BatchFlush();
}

TEST_F(Batcher, EveryMethodDrawsTheSamePixels) {
    for (int method : {0, 1, 2}) {
        Batch_SetMethod(method);
        ASSERT_TRUE(GR_D3D_StartFrame());
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        DrawQuad(g_WhiteTexture, 2, 2, 5, 4, 0xFF0000FFu);  // ARGB blue
        DrawQuad(g_WhiteTexture, 6, 2, 7, 3, 0xFF00FF00u);
        GR_D3D_EndFrame(false);
        // The view maps room pixels to screen pixels with the half-pixel shift.
        EXPECT_EQ(Px(2, 2), 0xFF0000FFu) << method;
        // Right and bottom edges are left out: the quad from (2, 2) to (5, 4) covers x 2 to 4 and
        // y 2 to 3. So (4, 3) is its last pixel, and (5, 3) and (4, 4) stay black.
        EXPECT_EQ(Px(4, 3), 0xFF0000FFu) << method;
        EXPECT_EQ(Px(5, 3), 0xFF000000u) << method;
        EXPECT_EQ(Px(4, 4), 0xFF000000u) << method;
        EXPECT_EQ(Px(1, 2), 0xFF000000u) << method;
        EXPECT_EQ(Px(6, 2), 0xFF00FF00u) << method;
        EXPECT_EQ(Px(7, 2), 0xFF000000u) << method;
        // The quads share texture and states, so they must merge into one draw under each method.
        EXPECT_EQ(g_GRFrameStats.drawCalls, 1u) << method;
    }
}

TEST_F(Batcher, ManyBuffersWaitFiveFramesBeforeReuse) {
    Batch_SetMethod(1);
    // Drops the existing buffers, so the first buffer found below is the one the next request
    // makes.
    BatchFreeAll();
    auto count = [] {
        int n = 0;
        for (DeviceVertexBuffer* b = Batch_FirstBuffer(); b; b = b->next) ++n;
        return n;
    };
    // Frame F uses buffer A.
    BatchAllocVerts(4, nullptr, 16, 3);
    DeviceVertexBuffer* a = Batch_FirstBuffer();
    ASSERT_NE(a, nullptr);
    // The request needs only 3 * 16 = 48 bytes, but the buffer is made much larger.
    EXPECT_EQ(a->capacity, 16384);
    BatchFlush();
    BatchEndFrame();
    // Frames F+1 .. F+4 need a second buffer; F+5 may take A again.
    for (int f = 1; f <= 4; ++f) {
        BatchAllocVerts(4, nullptr, 16, 3);
        BatchFlush();
        BatchEndFrame();
    }
    // How many buffers the waiting frames take is left open; what matters is that A was not
    // enough.
    EXPECT_GE(count(), 2);
    int before = count();
    BatchAllocVerts(4, nullptr, 16, 3);
    BatchFlush();
    EXPECT_EQ(count(), before);
    // 3 and not 6: a buffer taken again is filled from its start, not after the vertices of frame
    // F.
    EXPECT_EQ(a->position, 3);
    BatchEndFrame();
}

TEST_F(Batcher, FrozenBufferDrawsFromItsOwnFormat) {
    DeviceVertexBuffer* b = DeviceVertexBuffer::Create(0x42, 3, 0);
    // Position and colour only, 16 bytes, with no texture coordinates as in the quads of the other
    // tests.
    struct V {
        float x, y, z;
        uint32_t c;
    } v[3] = {{0, 0, 0, 0xFF00FF00u}, {4, 0, 0, 0xFF00FF00u}, {0, 4, 0, 0xFF00FF00u}};
    b->WriteAll(v, int(sizeof(v)));
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_Clear(0, 1.0f, 0, 1);
    BatchDrawVertexBuffer(4, 3, 0, 0, nullptr, b);
    // Read while the frame is still open and without a flush, so the buffer must have been drawn
    // at once.
    EXPECT_EQ(Px(0, 0), 0xFF00FF00u);
    // Inside the triangle's bounding box but beyond its slanted edge from (4, 0) to (0, 4), so the
    // clear colour stays.
    EXPECT_EQ(Px(3, 3), 0u);
    BatchDrawVertexBuffer(4, 0, 0, 0, nullptr, b);  // nothing with no vertices
    GR_D3D_EndFrame(false);
    b->Release();
}
