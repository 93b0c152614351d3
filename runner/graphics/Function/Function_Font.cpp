// Font built-ins: font properties, fonts from files and sprites, replacing and deleting them, and the two font settings.
#include <string>

#include "runner/assets/Font_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Surface.h"

using namespace grb;

namespace {

// Gives scripts access to fonts: reading their properties, adding them from a file or a sprite,
// replacing or deleting them, and holding two global settings. Function_Font_Init walks kTable and
// registers each routine under its script name. The property getters turn argument 0 into a font
// pointer here and fall back to a fixed value when it is null, so an unknown font is no error for
// them. The routines that add from a sprite, replace or delete check their indices first, report a
// message and set a failure result themselves. The settings live in globals, which their getters
// read back.
const CFontZB* FontOf(RValue* args, int32_t argc) {
    return static_cast<const CFontZB*>(Font_Data(I(args, argc, 0)));
}

// Copies the argument into a string owned by the caller, with null becoming empty, so the c_str()
// passed on later is never null.
std::string StringArg(RValue* a, int32_t n, int k) {
    const char* s = Arg_GetString(a, n, k);
    return s ? s : "";
}

void SetText(RValue& r, const char* text) { RValue::SetString(&r, text); }

GR_BUILTIN(F_FontExists) {
    GR_UNUSED;
    SetReal(result, Font_Exists(I(args, argc, 0)) ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontGetName) {
    GR_UNUSED;
    SetText(result, Font_Name(I(args, argc, 0)));
}

GR_BUILTIN(F_FontGetFontName) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    // The pointer from c_str() only has to last for this call, since even a temporary string lives
    // to the end of the statement.
    SetText(result, f ? f->Name().c_str() : "");
}

GR_BUILTIN(F_FontGetSize) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    // A missing font gives 0 here and in the bold and italic getters, so the result alone doesn't
    // tell it from a font that is not bold.
    SetReal(result, f ? f->Size() : 0);
}

GR_BUILTIN(F_FontGetBold) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    SetReal(result, f && f->Bold() ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontGetItalic) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    SetReal(result, f && f->Italic() ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontGetFirst) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    // A missing font gives -1 rather than 0, as F_FontGetLast does too.
    SetReal(result, f ? f->First() : -1);
}

GR_BUILTIN(F_FontGetLast) {
    GR_UNUSED;
    const CFontZB* f = FontOf(args, argc);
    SetReal(result, f ? f->Last() : -1);
}

GR_BUILTIN(F_FontAdd) {
    GR_UNUSED;
    // Held in a local so that the pointer given to Font_AddFile stays valid for the whole call.
    std::string file = StringArg(args, argc, 0);
    SetReal(result, Font_AddFile(file.c_str(), I(args, argc, 1), B(args, argc, 2), B(args, argc, 3),
                                 I(args, argc, 4), I(args, argc, 5)));
}

// The sprite test shared by the two add forms; false after the error.
bool AddableSprite(int32_t sprite, RValue& result) {
    if (Sprite_Exists(sprite)) return true;
    GR_ReportError("Trying to create font from non-existing sprite.");
    // The add forms signal failure with -1, while the replace and delete forms use 0.
    SetReal(result, -1);
    return false;
}

GR_BUILTIN(F_FontAddSprite) {
    GR_UNUSED;
    int32_t sprite = I(args, argc, 0);
    if (!AddableSprite(sprite, result)) return;
    SetReal(result, Font_AddSprite(sprite, I(args, argc, 1), B(args, argc, 2), I(args, argc, 3)));
}

GR_BUILTIN(F_FontAddSpriteExt) {
    GR_UNUSED;
    int32_t sprite = I(args, argc, 0);
    if (!AddableSprite(sprite, result)) return;
    // The map is read only once the sprite has passed, and the local keeps its text alive through
    // the call below.
    std::string map = StringArg(args, argc, 1);
    SetReal(result, Font_AddSpriteExt(sprite, map.c_str(), B(args, argc, 2), I(args, argc, 3)));
}

// The checks shared by the two replace forms, in their order; false after the sprite's error.
bool ReplaceableSprite(int32_t font, int32_t sprite, RValue& result) {
    // The font test only reports; the return value depends on the sprite alone, and with both
    // missing the font's message comes first.
    if (!Font_Exists(font)) GR_ReportError("Trying to replace non-existing font.");
    if (Sprite_Exists(sprite)) return true;
    GR_ReportError("Trying to replace font from non-existing sprite.");
    SetReal(result, 0);
    return false;
}

GR_BUILTIN(F_FontReplaceSprite) {
    GR_UNUSED;
    // The font index comes first, so each later argument sits one place further on than in
    // F_FontAddSprite: the sprite moves from 0 to 1 and the last integer from 3 to 4.
    int32_t font = I(args, argc, 0), sprite = I(args, argc, 1);
    if (!ReplaceableSprite(font, sprite, result)) return;
    bool ok = Font_ReplaceSprite(font, sprite, I(args, argc, 2), B(args, argc, 3), I(args, argc, 4));
    SetReal(result, ok ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontReplaceSpriteExt) {
    GR_UNUSED;
    int32_t font = I(args, argc, 0), sprite = I(args, argc, 1);
    if (!ReplaceableSprite(font, sprite, result)) return;
    std::string map = StringArg(args, argc, 2);
    bool ok = Font_ReplaceSpriteExt(font, sprite, map.c_str(), B(args, argc, 3), I(args, argc, 4));
    SetReal(result, ok ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontDelete) {
    GR_UNUSED;
    int32_t font = I(args, argc, 0);
    // Checked here so that Font_Delete is called only for an index that Font_Exists accepts;
    // otherwise the script gets a message and 0.
    if (!Font_Exists(font)) {
        GR_ReportError("Trying to delete non-existing font.");
        SetReal(result, 0);
        return;
    }
    SetReal(result, Font_Delete(font) ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontAddEnableAA) {
    GR_UNUSED;
    // Only the global changes; the result is left as the caller set it up.
    g_FontAddAntialias = B(args, argc, 0);
}

GR_BUILTIN(F_FontAddGetEnableAA) {
    GR_UNUSED;
    SetReal(result, g_FontAddAntialias ? 1.0 : 0.0);
}

GR_BUILTIN(F_FontSetDynamicTextureSize) {
    GR_UNUSED;
    g_FontDynamicTextureSize = I(args, argc, 0);
}

GR_BUILTIN(F_FontGetDynamicTextureSize) {
    GR_UNUSED;
    SetReal(result, g_FontDynamicTextureSize);
}

struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// The last column must cover the highest argument index its routine reads: F_FontAdd reads 0 to 5,
// hence 6. Two names may share one routine, as font_get_name and font_name do.
const Entry kTable[] = {
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_set_dynamic_texture_size", F_FontSetDynamicTextureSize, 1},
    {"font_get_dynamic_texture_size", F_FontGetDynamicTextureSize, 0},
};

} // namespace

void Function_Font_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
