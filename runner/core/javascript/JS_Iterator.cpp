// The own-key iterator of script objects, definition lists, the global built-in name table and "resource".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/javascript/JS_Object.h"

// ---------------------------------------------------------------- iterator

PropertyIterator::~PropertyIterator() {
  // Each nested iterator deletes its own in turn, so the whole chain built over the prototypes
  // goes with the outermost one.
  delete prototypeIterator;
  prototypeIterator = nullptr;
}

// Puts the iterator before the first key of obj. While state is 0 the property map is read, at 1
// the element slots, and at 2 this object has nothing more. Both walkPrototypes and
// includeInternal are reset here, so a caller that wants them must set them after this call. A
// mask of 0 lets values through whatever their flags.
void PropertyIterator_Init(PropertyIterator* it, QbObjectBase* obj, uint32_t mask) {
  it->object = obj;
  it->mask = mask;
  it->index = 0;
  it->mapCursor = 0;
  it->includeInternal = false;
  it->walkPrototypes = false;
  it->origin = nullptr;
  // An iterator used again may still hold the chain of an unfinished walk. The pointer must be
  // null or owned on entry, so the iterator has to be constructed before its first use.
  delete it->prototypeIterator;
  it->prototypeIterator = nullptr;
  // A null object, or one with no property map, starts as finished, and Step then never touches
  // it.
  it->state = obj && obj->propertyMap ? 0 : 2;
}

// Skip then passes only values whose lowest flag bit is set.
void PropertyIterator_InitEnumerable(PropertyIterator* it, QbObjectBase* obj) { PropertyIterator_Init(it, obj, 1); }

namespace {
// The property map counts its slots from zero, so the base is added back before the name is looked
// up.
const char* SlotName(int32_t slot) {
  return Variable_NameOfSlot(nullptr, TARGET_SELF, slot + VARIABLE_SLOT_BASE);
}

// One raw step: a key (a new string value, or unset when none) and a view of its value.
void Step(PropertyIterator* it, RValue* key, RValue* value) {
  *key = RValue_Unset();
  *value = RValue_Unset();
  QbObjectBase* obj = it->object;
  if (it->state == 0) {
    int32_t slot = 0;
    // The cursor lives in the iterator, so each call takes one map entry and the next call goes on
    // from there.
    RValue** cell = obj->propertyMap->FindNext(&it->mapCursor, &slot);
    if (cell) {
      RValue::InitString(key, SlotName(slot));
      *value = **cell;
      return;
    }
    // This change of state returns an unset key, which PropertyIterator_Next takes as "call
    // again", not as the end.
    it->state = obj->slotCount >= 2 ? 1 : 2;
    it->index = 0;
    return;
  }
  QbObjectBase* store = JS_ElementStore(obj);
  if (it->state == 1 && store && store->slotCount > 0 && store->slots) {
    if (it->index < store->slotCount) {
      // Wide enough for the longest int32_t text, eleven characters with a minus sign, and its
      // final zero.
      char text[16];
      std::snprintf(text, sizeof text, "%d", it->index);
      RValue::InitString(key, text);
      *value = store->slots[it->index++];
      // The last element falls through, so its key is returned while state already becomes 2. With
      // three elements "0" and "1" return here, and "2" comes out together with the end of the
      // walk.
      if (it->index < store->slotCount) return;
    }
  }
  it->state = 2;
}

// Reads the name from the object where the walk began and from the prototype now being walked. A
// different kind or different raw 64 bits means that a nearer property hides this one.
bool Shadowed(PropertyIterator* it, const char* name) {
  RValue near, far;
  JS_GetProperty(it->origin, &near, name);
  JS_GetProperty(it->object, &far, name);
  return near.Kind() != far.Kind() || near.int64Value != far.int64Value;
}

bool Skip(PropertyIterator* it, const RValue* key, const RValue* value) {
  // This test comes first because the name tests below need the text of a string.
  if (key->Kind() != VALUE_STRING) return true;
  const char* name = RValue_GetText(key);
  // A key such as "[[PrimitiveValue]]" is hidden here, while the two characters "[[" alone are
  // not.
  if (!it->includeInternal && std::strlen(name) >= 3 && name[0] == '[' && name[1] == '[') return true;
  // One bit in common is enough; a mask of several bits need not match in full.
  if (it->mask != 0 && (value->flags & it->mask) == 0) return true;
  if (value->Kind() == VALUE_UNSET) return true;
  // The outermost iterator has no origin, so its own keys skip the two extra property reads.
  return it->origin && Shadowed(it, name);
}

// Called once the object's own keys are used up. Each iterator owns one for its prototype, and
// PropertyIterator_Next on that one ends up here again for the level above, so the chain is walked
// by recursion.
bool NextFromPrototype(PropertyIterator* it, RValue* key) {
  if (!it->walkPrototypes) return false;
  if (!it->prototypeIterator) {
    QbObjectBase* proto = it->object ? it->object->prototype : nullptr;
    if (!proto) return false;
    it->prototypeIterator = new PropertyIterator();
    PropertyIterator_Init(it->prototypeIterator, proto, it->mask);
    it->prototypeIterator->walkPrototypes = true;
    // Every level keeps the starting object: when a inherits from b and b from c, the iterators
    // for b and c both have a as origin.
    it->prototypeIterator->origin = it->origin ? it->origin : it->object;
  }
  if (PropertyIterator_Next(it->prototypeIterator, key)) return true;
  delete it->prototypeIterator;
  it->prototypeIterator = nullptr;
  // Without this, a call after the end would build the prototype's iterator again and repeat its
  // keys.
  it->walkPrototypes = false;
  return false;
}
}  // namespace

bool PropertyIterator_Next(PropertyIterator* it, RValue* key) {
  while (it->state != 2) {
    RValue k, v;
    Step(it, &k, &v);
    // Step only moved to another state; the loop condition decides whether to go on.
    if (k.Kind() == VALUE_UNSET) continue;
    if (!Skip(it, &k, &v)) {
      *key = k;
      return true;
    }
    RValue_Clear(&k);
  }
  return NextFromPrototype(it, key);
}

// ---------------------------------------------------------------- definition lists

PropertyDefinitionRecord* PropertyDefinitionList::NewRecord(int32_t kind) {
  // Kind 1 comes from new and the other kinds from calloc, and Clear releases by the list's
  // recordKind. A record must therefore be made with the kind of the list it is pushed on.
  if (kind == 1) {
    auto* r = new PropertyDefinitionPair();
    r->next = nullptr;
    r->name = RValue_Undefined();
    r->descriptor = RValue_Undefined();
    return r;
  }
  size_t size = kind == 3 ? sizeof(PropertyDefinitionPair) : sizeof(PropertyDefinitionRecord);
  auto* r = static_cast<PropertyDefinitionRecord*>(std::calloc(1, size));
  if (kind == 3) {
    auto* p = static_cast<PropertyDefinitionPair*>(r);
    p->name = RValue_Undefined();
    p->descriptor = RValue_Undefined();
  }
  return r;
}

// Appends, so the list keeps the order of the calls, and from here Clear releases the record. The
// walk follows the links themselves, so an empty list needs no special case: the link to fill is
// then head.
void PropertyDefinitionList::Push(PropertyDefinitionRecord* record) {
  record->next = nullptr;
  PropertyDefinitionRecord** end = &head;
  while (*end) end = &(*end)->next;
  *end = record;
  ++count;
}

void PropertyDefinitionList::Clear() {
  while (head) {
    PropertyDefinitionRecord* r = head;
    // The link is read before the record that holds it is released.
    head = r->next;
    if (recordKind == 1 || recordKind == 3) {
      auto* p = static_cast<PropertyDefinitionPair*>(r);
      // Done before the release because free runs no destructors.
      RValue_Clear(&p->name);
      RValue_Clear(&p->descriptor);
    }
    if (recordKind == 1) {
      delete static_cast<PropertyDefinitionPair*>(r);
    } else {
      std::free(r);
    }
  }
  count = 0;
}

// ---------------------------------------------------------------- global built-in names

namespace {
// The search is linear, so the order of the names has no effect and a new one can go anywhere.
const char* const kGlobalBuiltinNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "zorbit_version", "health", "iap_data", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview",
};
}  // namespace

// Whole names are compared with case: "argument15" is found, "argument16" and "Room" are not. The
// name must not be null.
bool JS_IsGlobalBuiltinVariableName(const char* name) {
  for (const char* n : kGlobalBuiltinNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

// ---------------------------------------------------------------- "resource"

void JS_ResourceNameObject() {
  if (!g_ScriptModelMode || !g_GlobalObject) return;
  RValue value;
  QbObjectBase* obj = JS_NewPlainObject(&value);
  const GameDataServices& data = g_CoreServices.gameData;
  // Without both services the object is still added below, but stays empty.
  if (data.resourceCount && data.resourceName) {
    for (int32_t kind = 0; kind <= 10; ++kind) {
      int32_t count = data.resourceCount(kind);
      // The value is the index within the kind, and a null name leaves a gap without shifting the
      // later indices.
      for (int32_t i = 0; i < count; ++i)
        if (const char* name = data.resourceName(kind, i)) obj->AddReal(name, double(i), PROPERTY_ENUMERABLE);
    }
  }
  g_GlobalObject->AddObject("resource", obj, PROPERTY_ENUMERABLE);
}
