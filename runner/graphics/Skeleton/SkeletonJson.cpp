// The skeleton kit's JSON reader: bones, slots, skins and attachments, events and animations.
#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runner/graphics/Skeleton/SkeletonKit.h"

namespace {

// Parses skeleton JSON text with json-c and builds an spSkeletonData from it.
// spSkeletonJson_readSkeletonData parses the text, Read runs one reader per section, and the
// readers share small helpers for fields, numbers, strings and colours. Sections are read in
// dependency order: slots look up bones, skins look up slots and atlas regions, and timelines look
// up bones, slots and events. A problem in the content throws ReadError, which unwinds the partly
// built data and becomes json->error with a null result. Region and mesh attachments point into
// the atlas, so the atlas must outlive the skeleton data.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Marked noreturn so that a function such as ReadAttachment may end in Fail without returning a
// value.
[[noreturn]] void Fail(const std::string& why) { throw ReadError(why); }

// Null both for a missing key and for a JSON null, because json-c represents null as a null
// pointer. Callers therefore treat "key": null like an absent key.
json_object* Field(json_object* o, const char* key) {
  json_object* v = nullptr;
  return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

// A null v fails as well, so passing the result of Field straight in also makes the key mandatory,
// as Read does for "bones".
void NeedType(json_object* v, json_type type, const std::string& what) {
  if (!v || !json_object_is_type(v, type)) Fail(what + " has the wrong type");
}

// The fallback applies only to a missing or null key; a value of another type, such as the string
// "5", fails instead of being converted. Integers and reals are both accepted because a writer may
// print 1.0 as 1.
float Num(json_object* o, const char* key, float fallback) {
  json_object* v = Field(o, key);
  if (!v) return fallback;
  if (!json_object_is_type(v, json_type_int) && !json_object_is_type(v, json_type_double))
    Fail(std::string("\"") + key + "\" is not a number");
  return float(json_object_get_double(v));
}

// With present given, the caller can tell an absent or null string from an empty one, which the
// returned fallback alone would not show. Slots and attachment keys use this to separate "no
// attachment" from a name.
std::string Str(json_object* o, const char* key, const std::string& fallback, bool* present = nullptr) {
  json_object* v = Field(o, key);
  if (present) *present = v && !json_object_is_type(v, json_type_null);
  if (!v || json_object_is_type(v, json_type_null)) return fallback;
  if (!json_object_is_type(v, json_type_string)) Fail(std::string("\"") + key + "\" is not a string");
  return json_object_get_string(v);
}

// Rejects the whole skeleton when an object has a key outside the list, so an unsupported feature
// stops the load instead of being dropped silently. Some listed keys are accepted without being
// stored, for example "color" on a bone or "edges" on a mesh. A newly supported key must be added
// to its list too.
void OnlyKeys(json_object* o, std::initializer_list<const char*> allowed, const std::string& what) {
  json_object_object_foreach(o, key, val) {
    (void)val;
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return std::strcmp(a, key) == 0; }))
      Fail(what + " has the unknown key \"" + key + "\"");
  }
}

// "rrggbbaa" into four channels 0 ... 1.
void Colour(const std::string& hex, float* r, float* g, float* b, float* a) {
  // Checked before the conversion because std::stoi throws its own exception types on bad text,
  // and the reader catches only ReadError.
  if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail("colour \"" + hex + "\" is not rrggbbaa");
  float* c[4] = {r, g, b, a};
  // Each channel is two hex digits divided by 255: "ff8000ff" gives 1, 128 / 255 = about 0.502, 0
  // and 1.
  for (int i = 0; i < 4; ++i) *c[i] = float(std::stoi(hex.substr(size_t(i) * 2, 2), nullptr, 16)) / 255.0f;
}

// A missing key gives an empty vector, not a failure, so callers that need values must check the
// size themselves.
std::vector<float> Floats(json_object* o, const char* key, const std::string& what) {
  json_object* v = Field(o, key);
  std::vector<float> out;
  if (!v) return out;
  NeedType(v, json_type_array, what + " \"" + key + "\"");
  for (size_t i = 0; i < json_object_array_length(v); ++i) {
    json_object* e = json_object_array_get_idx(v, i);
    if (!json_object_is_type(e, json_type_int) && !json_object_is_type(e, json_type_double))
      Fail(what + " \"" + key + "\" holds a value that is not a number");
    out.push_back(float(json_object_get_double(e)));
  }
  return out;
}

// Linear search by name among the bones read so far; the first match wins. During ReadBones this
// means that a bone can find only those listed before it.
spBoneData* FindBone(spSkeletonData* d, const std::string& name) {
  for (auto& b : d->bones)
    if (b->name == name) return b.get();
  return nullptr;
}

// Builds the bones in file order and keeps the rule that a parent comes before its children.
// spSkeleton_create and spSkeleton_updateWorldTransform depend on that order, since both handle
// bones front to back and use the parent's result.
void ReadBones(spSkeletonData* d, json_object* bones) {
  NeedType(bones, json_type_array, "\"bones\"");
  for (size_t i = 0; i < json_object_array_length(bones); ++i) {
    json_object* o = json_object_array_get_idx(bones, i);
    NeedType(o, json_type_object, "a bone");
    OnlyKeys(o, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY", "color"}, "a bone");
    auto b = std::make_unique<spBoneData>();
    // The index equals the position in d->bones, because each pass either appends one bone or
    // throws. Timelines and spSkeleton_create use it as a subscript.
    b->index = int(i);
    b->name = Str(o, "name", "");
    if (b->name.empty()) Fail("a bone has no name");
    bool hasParent = false;
    std::string parent = Str(o, "parent", "", &hasParent);
    if (hasParent) {
      // The first bone cannot name a parent, as d->bones is still empty and the lookup fails.
      // Together with the check below, exactly one root exists, at index 0.
      b->parent = FindBone(d, parent);
      if (!b->parent) Fail("parent bone not found: " + parent);
    } else if (i > 0) {
      Fail("bone " + b->name + " has no parent; only the first bone is the root");
    }
    b->length = Num(o, "length", 0);
    b->x = Num(o, "x", 0);
    b->y = Num(o, "y", 0);
    b->rotation = Num(o, "rotation", 0);
    b->scaleX = Num(o, "scaleX", 1);
    b->scaleY = Num(o, "scaleY", 1);
    d->bones.push_back(std::move(b));
  }
  if (d->bones.empty()) Fail("the skeleton has no bones");
}

// Slots keep their file order, which is also the initial draw order set up by spSkeleton_create.
// The index doubles as the position in d->slots, as with bones.
void ReadSlots(spSkeletonData* d, json_object* slots) {
  NeedType(slots, json_type_array, "\"slots\"");
  for (size_t i = 0; i < json_object_array_length(slots); ++i) {
    json_object* o = json_object_array_get_idx(slots, i);
    NeedType(o, json_type_object, "a slot");
    OnlyKeys(o, {"name", "bone", "color", "attachment"}, "a slot");
    auto s = std::make_unique<spSlotData>();
    s->index = int(i);
    s->name = Str(o, "name", "");
    std::string bone = Str(o, "bone", "");
    s->boneData = FindBone(d, bone);
    if (!s->boneData) Fail("slot bone not found: " + bone);
    std::string colour = Str(o, "color", "");
    if (!colour.empty()) Colour(colour, &s->r, &s->g, &s->b, &s->a);
    // A missing or null "attachment" leaves hasAttachment false, and the slot then starts empty in
    // the setup pose.
    s->attachmentName = Str(o, "attachment", "", &s->hasAttachment);
    d->slots.push_back(std::move(s));
  }
}

// The skin key passed as name is the default for "name", which in turn is the default for "path",
// and the path selects the atlas region. With key "head" and "name": "heads/a" but no path, region
// "heads/a" is used, while the skin still stores the attachment under "head".
std::unique_ptr<spAttachment> ReadRegion(spSkeletonJson* json, json_object* o, const std::string& name) {
  OnlyKeys(o, {"type", "name", "path", "x", "y", "rotation", "scaleX", "scaleY", "width", "height", "color"},
           "region attachment " + name);
  auto a = std::make_unique<spRegionAttachment>();
  a->type = SP_ATTACHMENT_REGION;
  a->name = Str(o, "name", name);
  a->path = Str(o, "path", a->name);
  a->region = spAtlas_findRegion(json->atlas, a->path.c_str());
  if (!a->region) Fail("region not found in atlas: " + a->path);
  // The page's value is copied here, so a later change on the page does not reach this attachment.
  // -1 marks a region without a page.
  a->rendererObject = a->region->page ? a->region->page->rendererObject : -1;
  a->x = Num(o, "x", 0);
  a->y = Num(o, "y", 0);
  a->rotation = Num(o, "rotation", 0);
  a->scaleX = Num(o, "scaleX", 1);
  a->scaleY = Num(o, "scaleY", 1);
  a->width = Num(o, "width", 32);
  a->height = Num(o, "height", 32);
  std::string colour = Str(o, "color", "");
  if (!colour.empty()) Colour(colour, &a->r, &a->g, &a->b, &a->a);
  // Must come after the placement, size and region are set, because the corner offsets and texture
  // coordinates are computed from them once and then reused for drawing.
  spRegionAttachment_updateOffset(a.get());
  return a;
}

std::unique_ptr<spAttachment> ReadMesh(spSkeletonJson* json, json_object* o, const std::string& name) {
  OnlyKeys(o, {"type", "name", "path", "uvs", "triangles", "vertices", "hull", "width", "height", "color", "edges"},
           "mesh attachment " + name);
  auto m = std::make_unique<spMeshAttachment>();
  m->type = SP_ATTACHMENT_MESH;
  m->name = Str(o, "name", name);
  m->path = Str(o, "path", m->name);
  m->region = spAtlas_findRegion(json->atlas, m->path.c_str());
  if (!m->region) Fail("region not found in atlas: " + m->path);
  m->rendererObject = m->region->page ? m->region->page->rendererObject : -1;
  m->regionUVs = Floats(o, "uvs", "mesh " + name);
  m->vertices = Floats(o, "vertices", "mesh " + name);
  // Vertices and uvs are parallel x, y and u, v pairs: a quad has 8 numbers in each. The equal
  // length lets later code index both arrays with the same i.
  if (m->vertices.size() != m->regionUVs.size() || m->vertices.size() % 2 != 0)
    Fail("mesh " + name + " needs one x, y pair per uv pair (weighted meshes are not read)");
  for (float t : Floats(o, "triangles", "mesh " + name)) {
    // An index counts vertices while the array counts floats, hence the doubling. With 4 vertices
    // (8 floats), index 3 gives 6 and passes, 4 gives 8 and fails, and 1.5 fails as not whole. The
    // range tests come first, so the int conversion sees only values within the array.
    if (t < 0 || size_t(t) * 2 >= m->vertices.size() || t != float(int(t)))
      Fail("mesh " + name + " has a triangle index outside its vertices");
    m->triangles.push_back(uint16_t(t));
  }
  if (m->triangles.size() % 3 != 0) Fail("mesh " + name + " has an incomplete triangle");
  // The file counts hull vertices; the field counts floats, so a hull of 4 is stored as 8.
  m->hullLength = int(Num(o, "hull", 0)) * 2;
  m->width = Num(o, "width", 0);
  m->height = Num(o, "height", 0);
  std::string colour = Str(o, "color", "");
  if (!colour.empty()) Colour(colour, &m->r, &m->g, &m->b, &m->a);
  const spAtlasRegion* r = m->region;
  m->uvs.resize(m->regionUVs.size());
  for (size_t i = 0; i + 1 < m->regionUVs.size(); i += 2) {
    m->uvs[i] = r->u + m->regionUVs[i] * (r->u2 - r->u);
    m->uvs[i + 1] = r->v + m->regionUVs[i + 1] * (r->v2 - r->v);
  }
  return m;
}

std::unique_ptr<spAttachment> ReadBoundingBox(json_object* o, const std::string& name) {
  OnlyKeys(o, {"type", "name", "vertices", "color", "vertexCount"}, "bounding box " + name);
  auto b = std::make_unique<spBoundingBoxAttachment>();
  b->type = SP_ATTACHMENT_BOUNDING_BOX;
  b->name = Str(o, "name", name);
  b->vertices = Floats(o, "vertices", "bounding box " + name);
  // Six floats are three points, the smallest polygon with an area. spSkeletonBounds_update relies
  // on complete pairs.
  if (b->vertices.size() < 6 || b->vertices.size() % 2 != 0)
    Fail("bounding box " + name + " needs at least three x, y pairs (weighted boxes are not read)");
  return b;
}

// Chooses the reader by "type", with a region as the default when the key is absent. An unknown
// type fails the whole load.
std::unique_ptr<spAttachment> ReadAttachment(spSkeletonJson* json, json_object* o, const std::string& name) {
  NeedType(o, json_type_object, "attachment " + name);
  std::string type = Str(o, "type", "region");
  if (type == "region") return ReadRegion(json, o, name);
  if (type == "mesh") return ReadMesh(json, o, name);
  if (type == "boundingbox") return ReadBoundingBox(o, name);
  Fail("attachment " + name + " has the unsupported type \"" + type + "\"");
}

// Fills each skin's map from slot index and attachment key to the attachment, which the skin then
// owns. Slots must already be read, since the slot names are turned into indices here.
void ReadSkins(spSkeletonJson* json, spSkeletonData* d, json_object* skins) {
  NeedType(skins, json_type_object, "\"skins\" (an object of skins)");
  json_object_object_foreach(skins, skinName, slots) {
    NeedType(slots, json_type_object, std::string("skin ") + skinName);
    auto skin = std::make_unique<spSkin>();
    skin->name = skinName;
    json_object_object_foreach(slots, slotName, attachments) {
      int slot = spSkeletonData_findSlotIndex(d, slotName);
      if (slot < 0) Fail(std::string("skin slot not found: ") + slotName);
      NeedType(attachments, json_type_object, std::string("skin slot ") + slotName);
      json_object_object_foreach(attachments, attachmentName, value) {
        skin->attachments[{slot, attachmentName}] = ReadAttachment(json, value, attachmentName);
      }
    }
    // The raw pointer stays valid after the move below, because moving the unique_ptr does not
    // move the skin itself. spSkeleton_getAttachmentForSlotIndex falls back to this skin.
    if (skin->name == "default") d->defaultSkin = skin.get();
    d->skins.push_back(std::move(skin));
  }
}

void ReadEvents(spSkeletonData* d, json_object* events) {
  NeedType(events, json_type_object, "\"events\"");
  json_object_object_foreach(events, name, o) {
    NeedType(o, json_type_object, std::string("event ") + name);
    OnlyKeys(o, {"int", "float", "string"}, std::string("event ") + name);
    auto e = std::make_unique<spEventData>();
    e->name = name;
    // These values serve as defaults for event keys that leave out "int" or "float".
    e->intValue = int(Num(o, "int", 0));
    e->floatValue = Num(o, "float", 0);
    e->stringValue = Str(o, "string", "", &e->hasString);
    d->events.push_back(std::move(e));
  }
}

// Keys of one timeline: time plus values read by read(key, timeline).
template <typename Read>
spTimeline Keys(json_object* keys, spTimelineType type, int index, const std::string& what, float* duration,
                Read read) {
  NeedType(keys, json_type_array, what);
  spTimeline t;
  t.type = type;
  t.index = index;
  for (size_t i = 0; i < json_object_array_length(keys); ++i) {
    json_object* k = json_object_array_get_idx(keys, i);
    NeedType(k, json_type_object, what + " key");
    // The curve test runs before read, so a key with a non-linear curve gets this message rather
    // than a complaint from OnlyKeys. An absent, null or "linear" curve passes.
    if (Field(k, "curve") && !json_object_is_type(Field(k, "curve"), json_type_null) &&
        Str(k, "curve", "linear") != "linear")
      Fail(what + " uses a curve; only linear keys are read");
    float time = Num(k, "time", 0);
    // KeyAt does a binary search over times and needs them ascending. Equal times are allowed and
    // make an instant step, since the search picks the later key.
    if (!t.times.empty() && time < t.times.back()) Fail(what + " keys are not in time order");
    // Pushed before read is called, because the event reader takes its time from t.times.back().
    t.times.push_back(time);
    read(k, t);
    *duration = std::max(*duration, time);
  }
  return t;
}

// Turns each bone's named timelines into spTimeline entries. A rotate key stores one float, a
// translate or scale key two, and ApplyTimeline uses the same layout to find a key's values.
void ReadBoneTimelines(spSkeletonData* d, spAnimation* a, json_object* bones) {
  NeedType(bones, json_type_object, "animation bones");
  json_object_object_foreach(bones, boneName, timelines) {
    spBoneData* bone = FindBone(d, boneName);
    if (!bone) Fail(std::string("animation bone not found: ") + boneName);
    NeedType(timelines, json_type_object, std::string("timelines of bone ") + boneName);
    json_object_object_foreach(timelines, kind, keys) {
      std::string what = std::string(kind) + " timeline of " + boneName;
      if (std::strcmp(kind, "rotate") == 0) {
        a->timelines.push_back(Keys(keys, SP_TIMELINE_ROTATE, bone->index, what, &a->duration, [&](json_object* k, spTimeline& t) {
          OnlyKeys(k, {"time", "angle", "curve"}, what);
          t.values.push_back(Num(k, "angle", 0));
        }));
      } else if (std::strcmp(kind, "translate") == 0 || std::strcmp(kind, "scale") == 0) {
        bool scale = kind[0] == 's';
        a->timelines.push_back(Keys(keys, scale ? SP_TIMELINE_SCALE : SP_TIMELINE_TRANSLATE, bone->index, what,
                                    &a->duration, [&](json_object* k, spTimeline& t) {
                                      OnlyKeys(k, {"time", "x", "y", "curve"}, what);
                                      // The defaults are neutral for how the values are applied:
                                      // translation is added to the setup position, scale is
                                      // multiplied with the setup scale.
                                      t.values.push_back(Num(k, "x", scale ? 1 : 0));
                                      t.values.push_back(Num(k, "y", scale ? 1 : 0));
                                    }));
      } else {
        Fail("unsupported bone timeline type: " + std::string(kind));
      }
    }
  }
}

// Reads attachment switches and colour fades for slots. Attachment keys go to t.names and colour
// keys to t.values, four floats per key.
void ReadSlotTimelines(spSkeletonData* d, spAnimation* a, json_object* slots) {
  NeedType(slots, json_type_object, "animation slots");
  json_object_object_foreach(slots, slotName, timelines) {
    int slot = spSkeletonData_findSlotIndex(d, slotName);
    if (slot < 0) Fail(std::string("animation slot not found: ") + slotName);
    NeedType(timelines, json_type_object, std::string("timelines of slot ") + slotName);
    json_object_object_foreach(timelines, kind, keys) {
      std::string what = std::string(kind) + " timeline of " + slotName;
      if (std::strcmp(kind, "attachment") == 0) {
        a->timelines.push_back(Keys(keys, SP_TIMELINE_ATTACHMENT, slot, what, &a->duration, [&](json_object* k, spTimeline& t) {
          OnlyKeys(k, {"time", "name"}, what);
          bool present = false;
          std::string name = Str(k, "name", "", &present);
          // A missing or null name is stored as present = false, which makes ApplyTimeline clear
          // the slot instead of looking up a name.
          t.names.push_back({present, name});
        }));
      } else if (std::strcmp(kind, "color") == 0) {
        a->timelines.push_back(Keys(keys, SP_TIMELINE_COLOR, slot, what, &a->duration, [&](json_object* k, spTimeline& t) {
          OnlyKeys(k, {"time", "color", "curve"}, what);
          float c[4] = {1, 1, 1, 1};
          Colour(Str(k, "color", "ffffffff"), &c[0], &c[1], &c[2], &c[3]);
          t.values.insert(t.values.end(), c, c + 4);
        }));
      } else {
        Fail("unsupported slot timeline type: " + std::string(kind));
      }
    }
  }
}

void ReadEventTimeline(spSkeletonData* d, spAnimation* a, json_object* events) {
  // Index 0 is only a filler, as events belong to no bone or slot. spAnimation_apply skips this
  // timeline type; FireEvents handles it.
  a->timelines.push_back(Keys(events, SP_TIMELINE_EVENT, 0, "event timeline", &a->duration, [&](json_object* k, spTimeline& t) {
    OnlyKeys(k, {"time", "name", "int", "float", "string"}, "event key");
    std::string name = Str(k, "name", "");
    spEventData* data = nullptr;
    for (auto& e : d->events)
      if (e->name == name) data = e.get();
    if (!data) Fail("event not found: " + name);
    spEvent e;
    e.data = data;
    e.time = t.times.back();
    // A key without its own number takes the one from the event's definition, so "int": 3 there
    // and no "int" here gives 3.
    e.intValue = int(Num(k, "int", float(data->intValue)));
    e.floatValue = Num(k, "float", data->floatValue);
    e.stringValue = Str(k, "string", "", &e.hasString);
    t.events.push_back(std::move(e));
  }));
}

void ReadAnimations(spSkeletonData* d, json_object* animations) {
  NeedType(animations, json_type_object, "\"animations\"");
  json_object_object_foreach(animations, name, o) {
    NeedType(o, json_type_object, std::string("animation ") + name);
    OnlyKeys(o, {"bones", "slots", "events"}, std::string("animation ") + name);
    auto a = std::make_unique<spAnimation>();
    a->name = name;
    if (json_object* b = Field(o, "bones")) ReadBoneTimelines(d, a.get(), b);
    if (json_object* s = Field(o, "slots")) ReadSlotTimelines(d, a.get(), s);
    if (json_object* e = Field(o, "events")) ReadEventTimeline(d, a.get(), e);
    d->animations.push_back(std::move(a));
  }
  // The count is kept beside the vector and must change with it.
  d->animationsCount = int(d->animations.size());
}

// Owns the data in a unique_ptr until every section has been read, so a throw from any reader
// frees it. Only "bones" is mandatory; "skeleton" is accepted but its content is not read.
spSkeletonData* Read(spSkeletonJson* json, json_object* root) {
  NeedType(root, json_type_object, "the skeleton text");
  OnlyKeys(root, {"skeleton", "bones", "slots", "skins", "events", "animations"}, "the skeleton");
  auto d = std::make_unique<spSkeletonData>();
  ReadBones(d.get(), Field(root, "bones"));
  if (json_object* s = Field(root, "slots")) ReadSlots(d.get(), s);
  if (json_object* s = Field(root, "skins")) ReadSkins(json, d.get(), s);
  if (json_object* e = Field(root, "events")) ReadEvents(d.get(), e);
  if (json_object* a = Field(root, "animations")) ReadAnimations(d.get(), a);
  return d.release();
}

}  // namespace

spSkeletonJson* spSkeletonJson_create(spAtlas* atlas) {
  auto* j = new spSkeletonJson;
  j->atlas = atlas;
  return j;
}

void spSkeletonJson_dispose(spSkeletonJson* json) { delete json; }

// Returns data that the caller releases with spSkeletonData_dispose, or null with json->error set.
// A null json gives null with nowhere to put a message. A null text takes the same path as
// malformed text.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* json, const char* text) {
  if (!json) return nullptr;
  json->error.clear();
  json_tokener* tok = json_tokener_new();
  json_object* root = text ? json_tokener_parse_ex(tok, text, int(std::strlen(text))) : nullptr;
  // Text that ends too early yields no root, so both the pointer and the tokener's status are
  // tested, and the status must be read before the tokener is freed.
  bool complete = root && json_tokener_get_error(tok) == json_tokener_success;
  json_tokener_free(tok);
  if (!complete) {
    if (root) json_object_put(root);
    json->error = "Invalid skeleton JSON";
    return nullptr;
  }
  spSkeletonData* data = nullptr;
  try {
    data = Read(json, root);
  } catch (const ReadError& e) {
    json->error = e.what();
  }
  // Reached on success and after a ReadError alike. The data can outlive the JSON tree because
  // names and strings were copied out of it.
  json_object_put(root);
  return data;
}
