// Legacy 3D models: the table, command replay through the primitive assembler into list builds,
// recolouring, drawing from static vertex buffers, and the text form of files and buffers.
#include "runner/graphics/Graphics_Model.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

namespace {

// The index a caller holds is a position in this table. Destroyed models leave a null slot, so the
// other indexes do not shift; any walk over the table has to expect nulls.
std::vector<Model*> s_Models;
uint64_t s_Compiles = 0;

// Drops only the device buffer and keeps the vertices. The pointer goes back to null, which is
// what makes DrawList build a new buffer at the next draw.
void FreeList(ModelList& l) {
    if (l.device) l.device->Release();
    l.device = nullptr;
}

void FreeBuild(ModelBuild* b) {
    FreeList(b->triangles);
    FreeList(b->lines);
    FreeList(b->points);
    delete b;
}

void FreeBuilds(Model* m) {
    for (ModelBuild* b : m->builds) FreeBuild(b);
    m->builds.clear();
}

// ---- recording

void Record(int kind, int count, const D3DVertex* v, void* user) {
    // Flattens whatever primitive arrives into plain triangle, line or point lists, so a whole
    // build can be drawn in at most three calls.
    auto* b = static_cast<ModelBuild*>(user);
    std::vector<D3DVertex>& tri = b->triangles.vertices;
    switch (kind) {
    case 4: tri.insert(tri.end(), v, v + count); break;
    case 5:
        for (int i = 0; i + 2 < count; ++i) {
            const D3DVertex* t[3] = {&v[i], &v[i + 1], &v[i + 2]};
            // Odd triangles of a strip run the other way round, so swapping the ends keeps one
            // winding: five vertices give (0,1,2), (3,2,1), (2,3,4).
            if (i & 1) std::swap(t[0], t[2]);
            for (const D3DVertex* p : t) tri.push_back(*p);
        }
        break;
    case 6:
        // A fan shares its first vertex: five vertices give (0,1,2), (0,2,3), (0,3,4). Fewer than
        // three add nothing.
        for (int i = 0; i + 2 < count; ++i) {
            tri.push_back(v[0]);
            tri.push_back(v[i + 1]);
            tri.push_back(v[i + 2]);
        }
        break;
    case 2: b->lines.vertices.insert(b->lines.vertices.end(), v, v + count); break;
    case 3:
        for (int i = 0; i + 1 < count; ++i) {
            b->lines.vertices.push_back(v[i]);
            b->lines.vertices.push_back(v[i + 1]);
        }
        break;
    default: b->points.vertices.insert(b->points.vertices.end(), v, v + count); break;
    }
}

// Replays one command through the assembler and tessellators; true when it gave implicit-colour vertices.
bool Replay(const ModelCommand& c, intptr_t texture) {
    // Each index read from w below has to be one that Model_IsWholeField reports for that kind,
    // since Model_Append and Model_FromText leave 0 in the array that is not used for a field.
    const float* f = c.f;
    const int32_t* w = c.whole;
    switch (c.kind) {
    // The primitive kind is stored as a float field, so it is rounded rather than cut off.
    case 0: GR_3D_PrimBegin(int32_t(std::lround(f[0])), texture); return false;
    case 1: GR_3D_PrimEnd(); return false;
    case 2: GR_3D_Vertex(f[0], f[1], f[2], 0, 0, 0, 0, 0); return true;
    case 3: GR_3D_VertexColour(f[0], f[1], f[2], 0, 0, 0, 0, 0, w[3], f[4]); return false;
    case 4: GR_3D_Vertex(f[0], f[1], f[2], 0, 0, 0, f[3], f[4]); return true;
    case 5: GR_3D_VertexColour(f[0], f[1], f[2], 0, 0, 0, f[3], f[4], w[5], f[6]); return false;
    case 6: GR_3D_Vertex(f[0], f[1], f[2], f[3], f[4], f[5], 0, 0); return true;
    case 7: GR_3D_VertexColour(f[0], f[1], f[2], f[3], f[4], f[5], 0, 0, w[6], f[7]); return false;
    case 8: GR_3D_Vertex(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]); return true;
    case 9: GR_3D_VertexColour(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], w[8], f[9]); return false;
    case 10: GR_3D_DrawBlock(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7]); return true;
    case 11: GR_3D_DrawCylinder(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7], w[8] != 0, w[9]); return true;
    case 12: GR_3D_DrawCone(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7], w[8] != 0, w[9]); return true;
    case 13: GR_3D_DrawEllipsoid(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7], w[8]); return true;
    case 14: GR_3D_DrawWall(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7]); return true;
    case 15: GR_3D_DrawFloor(f[0], f[1], f[2], f[3], f[4], f[5], texture, f[6], f[7]); return true;
    default: return false;
    }
}

DeviceTexture* DeviceTextureOf(intptr_t texture) {
    // -1 means untextured. Values from 0 to 16384 are taken as texture ids directly, and anything
    // else goes through the handle look-up, which may find no entry.
    if (texture == -1) return nullptr;
    if (texture >= 0 && texture <= 16384) return GR_Texture_GetDeviceTexture(int32_t(texture));
    TPageEntry* e = GR_Handle_ToEntry(texture);
    return e ? GR_Texture_GetDeviceTexture(e->tp) : nullptr;
}

ModelBuild* Compile(Model* m, intptr_t texture) {
    ++s_Compiles;
    auto* b = new ModelBuild;
    // Clearing the low bit means a mark taken from the drawing colour can never equal 1, the value
    // reserved for builds without implicit colours.
    b->mark = g_DrawColour & ~1u;
    b->texture = texture;
    b->deviceTexture = DeviceTextureOf(texture);
    m->builds.push_back(b);
    GR_3D_SetRecorder(Record, b);
    bool implicit = false;
    // The |= evaluates Replay for every command; a short-circuiting || would stop replaying after
    // the first command that returns true.
    for (const ModelCommand& c : m->commands) implicit |= Replay(c, texture);
    if (!implicit) b->mark = 1;
    // The recorder holds a pointer to this build, so it is removed before anything else is drawn
    // or the build can be freed.
    GR_3D_SetRecorder(nullptr, nullptr);
    return b;
}

// Swaps the old drawing colour for the new one in place, which avoids replaying the commands. With
// mark 0xFFFFFFFE and colour 0xFF0000FE, vertices holding 0xFFFFFFFE change and the rest keep
// their own colour. The device buffers still hold the old colours, so they are dropped and
// refilled at the next draw.
void Recolour(ModelBuild* b, uint32_t colour) {
    for (ModelList* l : {&b->triangles, &b->lines, &b->points}) {
        for (D3DVertex& v : l->vertices)
            if (v.colour == b->mark) v.colour = colour;
        FreeList(*l);
    }
    b->mark = colour;
}

// Draws one list from its static buffer (made at the first draw) with the build's texture.
void DrawList(ModelList& l, int primType, int perPrimitive, DeviceTexture* texture) {
    if (l.vertices.empty()) return;
    if (!l.device) {
        // The vertices stay in memory after the upload because Recolour edits them later.
        l.vertices.shrink_to_fit();
        l.device = DeviceVertexBuffer::Create(0x152, int(l.vertices.size()), 0);
        l.device->WriteAll(l.vertices.data(), int(l.vertices.size() * sizeof(D3DVertex)));
    }
    // Rounds the count down to whole primitives: 8 vertices with 3 per triangle draw 6.
    BatchDrawVertexBuffer(primType, int(l.vertices.size()) / perPrimitive * perPrimitive, 0, 0x152, texture, l.device);
}

void DrawBuild(ModelBuild* b, float x, float y, float z) {
    // Flushes what is already queued before the world transform and texture repeat change under
    // it.
    BatchFlush();
    float saved[16], translation[16], world[16];
    GR_D3D_GetTransform(kSlotWorld, saved);
    Matrix_BuildTranslation(translation, x, y, z);
    // The offset is combined with the current world matrix instead of replacing it, so a transform
    // set by the caller still applies. The cull area is invalidated after both the change and the
    // restore.
    Matrix_Multiply(world, translation, saved);
    GR_D3D_SetTransform(kSlotWorld, world);
    GR_InvalidateCullArea();
    bool repeat = GR_Texture_GetRepeat();
    GR_Texture_SetRepeat(true);
    DrawList(b->triangles, 4, 3, b->deviceTexture);
    DrawList(b->lines, 2, 2, b->deviceTexture);
    DrawList(b->points, 1, 1, b->deviceTexture);
    GR_Texture_SetRepeat(repeat);
    GR_D3D_SetTransform(kSlotWorld, saved);
    GR_InvalidateCullArea();
}

// ---- text form

// The next non-empty line (ended by CR, LF, a zero byte or the end); false at the end.
bool NextLine(const uint8_t* data, size_t size, size_t& at, std::string& line) {
    while (at < size) {
        size_t start = at;
        while (at < size && data[at] != '\r' && data[at] != '\n' && data[at] != 0) ++at;
        line.assign(reinterpret_cast<const char*>(data + start), at - start);
        if (at < size) ++at;
        // A CR LF pair leaves an empty line between its two characters, which is skipped here:
        // "100\r\n2" gives "100", then "2".
        if (!line.empty()) return true;
    }
    return false;
}

} // namespace

// Decides for each field whether `whole` or `f` holds its value; appending, writing and reading
// all rely on it.
bool Model_IsWholeField(int32_t kind, int field) {
    switch (kind) {
    case 3: return field == 3;
    case 5: return field == 5;
    case 7: return field == 6;
    case 9: return field == 8;
    case 11:
    case 12: return field == 8 || field == 9;
    case 13: return field == 8;
    default: return false;
    }
}

int32_t Model_Create() {
    // The lowest freed slot is reused first: with 0, 1 and 2 made and 1 destroyed, the next model
    // gets index 1.
    for (size_t i = 0; i < s_Models.size(); ++i)
        if (!s_Models[i]) {
            s_Models[i] = new Model;
            return int32_t(i);
        }
    s_Models.push_back(new Model);
    return int32_t(s_Models.size() - 1);
}

Model* Model_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_Models.size()) return nullptr;
    return s_Models[size_t(index)];
}

void Model_Destroy(int32_t index) {
    Model* m = Model_Get(index);
    if (!m) return;
    FreeBuilds(m);
    delete m;
    s_Models[size_t(index)] = nullptr;
}

void Model_Clear(Model* m) {
    m->commands.clear();
    // Builds hold vertices made from the old commands, so they go with them.
    FreeBuilds(m);
}

void Model_Append(Model* m, const ModelCommand& c) {
    // Zeroes the unused half of each field, so stored commands carry no leftovers from the caller.
    ModelCommand copy = c;
    for (int i = 0; i < 10; ++i) {
        if (Model_IsWholeField(c.kind, i)) copy.f[i] = 0;
        else copy.whole[i] = 0;
    }
    m->commands.push_back(copy);
}

namespace {
float FieldValue(const ModelCommand& c, int i) { return Model_IsWholeField(c.kind, i) ? float(c.whole[i]) : c.f[i]; }
} // namespace

std::string Model_ToText(const Model& m, const char* eol) {
    std::string out = "100" + std::string(eol) + std::to_string(m.commands.size()) + eol;
    char field[64];
    for (const ModelCommand& c : m.commands) {
        out += std::to_string(c.kind);
        for (int i = 0; i < 10; ++i) {
            // Pads to ten characters, so 1.5 becomes five spaces and "1.5000". The longest finite
            // float needs 46 characters with its space and sign, which fits the array.
            std::snprintf(field, sizeof field, " %10.4f", double(FieldValue(c, i)));
            out += field;
        }
        out += eol;
    }
    return out;
}

std::vector<std::string> Model_ToBufferLines(const Model& m) {
    std::vector<std::string> lines{"100\n", std::to_string(m.commands.size()) + "\n"};
    for (const ModelCommand& c : m.commands) {
        std::string line = std::to_string(c.kind);
        char field[64];
        for (int i = 0; i < 10; ++i) {
            // Same precision as Model_ToText but without padding; Model_FromText reads either, as
            // its scan skips runs of spaces.
            std::snprintf(field, sizeof field, " %.4f", double(FieldValue(c, i)));
            line += field;
        }
        lines.push_back(line + "\n");
    }
    return lines;
}

bool Model_FromText(Model* m, const uint8_t* data, size_t size) {
    // Clearing comes first, so a failed load also loses the previous contents.
    Model_Clear(m);
    if (!data || size == 0) return false;
    size_t at = 0;
    std::string line;
    if (!NextLine(data, size, at, line) || line != "100") return false;
    long n = 0;
    if (NextLine(data, size, at, line)) n = std::strtol(line.c_str(), nullptr, 10);
    // The count only bounds the loop: a missing line ends the load.
    for (long k = 0; k < n && NextLine(data, size, at, line); ++k) {
        ModelCommand c;
        // A short line leaves its remaining fields at 0: "3 1 2" gives kind 3 with first fields 1
        // and 2.
        float v[10] = {};
        std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &c.kind, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &v[8], &v[9]);
        for (int i = 0; i < 10; ++i) {
            // Converting a float outside the int32 range is undefined in C++, so such values,
            // infinities and NaN become 0. Others are cut toward zero, 2.9 to 2.
            if (Model_IsWholeField(c.kind, i)) c.whole[i] = std::isfinite(v[i]) && std::fabs(v[i]) < 2147483648.0f ? int32_t(v[i]) : 0;
            else c.f[i] = v[i];
        }
        m->commands.push_back(c);
    }
    return true;
}

void Model_Draw(Model* m, float x, float y, float z, intptr_t texture) {
    ModelBuild* found = nullptr;
    for (size_t i = 0; i < m->builds.size(); ++i) {
        ModelBuild* b = m->builds[i];
        if (b->texture != texture) continue;
        // A texture id can be freed or given a new device texture after the build was compiled.
        // Such a build is discarded, and the search ends because there is one build per texture
        // value; a fresh one is compiled below.
        if (texture >= 0 && texture <= 16384 &&
            (!GR_Texture_Exists(int32_t(texture)) || GR_Texture_GetDeviceTexture(int32_t(texture)) != b->deviceTexture)) {
            FreeBuild(b);
            m->builds.erase(m->builds.begin() + long(i));
            break;
        }
        found = b;
        break;
    }
    if (found) {
        uint32_t colour = g_DrawColour & ~1u;
        // Mark 1 means no vertex follows the drawing colour, so such a build is never recoloured.
        if (found->mark != 1 && found->mark != colour) Recolour(found, colour);
    } else {
        found = Compile(m, texture);
    }
    DrawBuild(found, x, y, z);
}

uint64_t Model_CompileCount() { return s_Compiles; }

void Model_FreeAll() {
    for (size_t i = 0; i < s_Models.size(); ++i) Model_Destroy(int32_t(i));
    // Destroying leaves null slots; emptying the table makes indexes start from 0 again.
    s_Models.clear();
}
