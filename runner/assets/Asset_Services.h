// The asset subsystem's one services table: what the loader, the asset tables and the event dispatch
// call on the subsystems above (textures, fonts, drawing, rooms, the shell). Filled in the shell's wiring file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBitmap32;
class CEvent;
class CRoom;
class CSprite;
class FormView;
struct CInstance;
struct RoomView;
struct RValue;

// The asynchronous request list's needs: extension callbacks, HTTP threads, the data-structure lock
// and the maps of the events.
struct AsyncServices {
  void (*pollExtensionCallbacks)();
  void (*reapHttpThreads)();
  void (*lockDataStructures)();
  void (*unlockDataStructures)();
  // The progress map of a request in progress ("id", "status" 1, "url", "contentLength", "sizeDownloaded").
  int32_t (*progressMap)(int32_t id, const char* url, int64_t contentLength, int64_t received);
  void (*destroyMap)(int32_t map);
};

// The event dispatch's questions to the frame loop and the room (null: no change pending, not persistent).
struct DispatchEnvironment {
  bool (*roomChangePending)();
  bool (*currentRoomPersistent)();
};

// Native calls of extension functions (the external-call layer).
struct NativeCallLayer {
  int32_t (*define)(const char* library, const char* function, int32_t convention, bool textResult,
                    int32_t argumentCount, const bool textArguments[16]);
  void (*call)(int32_t handle, int32_t argc, RValue* args, RValue* result);
  // The script-object-model call of an extension function (kind 2).
  void (*callScriptFunction)(int32_t id, int32_t argc, RValue* args, RValue* result);
};

// Game preparation's calls into the shell, the audio system and the drawing layer.
struct PrepareServices {
  void (*messageBox)(const char* text);
  void (*legacySoundStart)();
  bool (*soundPrepare)();
  void (*audioGroupsLoad)();
  bool audioOff;
  // Graphics start-up: display mode change, device start, then the texture makers.
  void (*changeDisplayMode)(int32_t width, int32_t height, int32_t frequency, int32_t depth);
  bool (*deviceInit)(int32_t width, int32_t height, uint32_t infoFlags);
  void (*backgroundTextures)();
  void (*spriteTextures)();
  void (*fontTextures)();
};

// The pending error text of a script that failed (null: none, and setting it is ignored).
struct ScriptErrorText {
  const char* (*get)();
  void (*set)(const char* text);
};

// The version-2 runtime's cameras of room views (the drawing layer's camera table); null: views get none.
struct RoomCameraServices {
  // A new camera from a view entry's rectangle, speeds, borders and followed object; its id.
  int32_t (*fromView)(const RoomView& view);
  // A copy of a camera under a new id; -1 when no camera has the id.
  int32_t (*clone)(int32_t id);
  void (*destroy)(int32_t id);
  // The camera's four corners in the room (x, y pairs, in order around it), brought up to date first when
  // it is dirty; false when no camera has the id.
  bool (*corners)(int32_t id, float xy[8]);
};

using CurrentRoomFn = CRoom* (*)();
using EventCodeRunner = bool (*)(const CEvent& event, CInstance* self, CInstance* other);
using LoaderLogFn = void (*)(int console, const char* text);
using TextureCreateFn = int32_t (*)(const uint8_t* png, uint64_t size, uint32_t flags);
using ConstantMessageFn = void (*)(const char* text);
using ScriptRunnerFn = void (*)(int32_t index, CInstance* self, CInstance* other);

// A sprite or background waiting for its image from a URL; the HTTP layer owns it once it is handed over.
struct AssetImageRequest {
  virtual ~AssetImageRequest() = default;
  int32_t index = -1;  // the slot; the event's "id"
  // On the main thread when the download has ended: its status code and body (size 0 when nothing arrived).
  virtual void Loaded(const char* url, int32_t httpStatus, const uint8_t* data, size_t size) = 0;
};

// Null entries are skipped: no texture is made (-1), reads fail.
struct AssetServices {
  int32_t (*textureFromBitmap)(const CBitmap32* bitmap) = nullptr;
  void (*textureFree)(int32_t id) = nullptr;
  void (*texturePreload)(int32_t id) = nullptr;
  // A rectangle of a texture page as 0xAARRGGBB rows; false when it cannot be read.
  bool (*textureRead)(int32_t id, int x, int y, int w, int h, std::vector<uint32_t>& out) = nullptr;
  int (*maxTextureSize)() = nullptr;
  // An untextured line strip in the current draw colour (path drawing).
  void (*lineStrip)(const float* xy, int count) = nullptr;
  // Recomputes the bounding boxes of instances drawn with a sprite after it changed.
  void (*refreshInstanceBBoxes)(int32_t sprite) = nullptr;
  // Font objects (built by the drawing layer): from a font file, from a sprite with a UTF-8 map; deleting one.
  void* (*fontFromFile)(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) = nullptr;
  void* (*fontFromSprite)(int32_t sprite, const char* map, bool proportional, int32_t separation) = nullptr;
  void (*fontDelete)(void* font) = nullptr;
  // Starts the font rasteriser when it is not running; a failure is logged and fonts from files are then refused.
  void (*fontLibraryStart)() = nullptr;
  // Makes the texture of one font (fonts are built by the drawing layer).
  void (*fontTexture)(int32_t font) = nullptr;
  void (*fontFreeTexture)(int32_t font) = nullptr;
  // A data font from its checked "FONT" record (read in place from the game data).
  void* (*fontFromRecord)(const FormView& form, uint64_t record) = nullptr;

  AsyncServices async{};
  DispatchEnvironment dispatch{};
  NativeCallLayer nativeCalls{};
  PrepareServices prepare{};
  ScriptErrorText scriptErrorText{};
  RoomCameraServices roomCameras{};
  CurrentRoomFn stageRoom = nullptr;  // the room the stages walk (the running room); null: none
  // Runs a handler's code for (self, other); null: through the code table. False on failure.
  EventCodeRunner eventCodeRunner = nullptr;
  LoaderLogFn loaderLog = nullptr;          // console lines of the loader: 0 debug, 1 error, 2 release
  // Version-2 data, before its chunks are read: the camera table cleared, then the default camera made (id 0).
  void (*resetCameras)() = nullptr;
  TextureCreateFn textureCreate = nullptr;  // a texture from an encoded page; null: none is made (-1)
  // Version-2 data: keeps a texture record's second word in the new texture's entry, with flag 16.
  void (*textureKeepWord)(int32_t id, uint32_t word) = nullptr;
  ConstantMessageFn constantMessage = nullptr;  // the shell's message box (null: the error console)
  ScriptRunnerFn scriptRunner = nullptr;        // runs a time line's script (null: the plain call)
  // Starts the download of a sprite's or background's image (the asynchronous image event follows); null: URLs
  // are not available.
  void (*imageRequest)(const char* url, AssetImageRequest* request) = nullptr;
  // Skeleton sprites of the drawing layer: from "folder/base.json" and ".atlas" files, from a record's block
  // (scrambled JSON, atlas, PNG; words: JSON length, atlas length, image size, page width, page height); each
  // null when it does not load. Freeing one.
  void* (*skeletonFromFile)(const char* path) = nullptr;
  void* (*skeletonFromData)(const uint8_t* block, const int32_t words[5]) = nullptr;
  void (*skeletonFree)(void* skeleton) = nullptr;
  // Vector sprites of the drawing layer: reading vector data into a sprite (false when it is bad), reading a
  // ".qbs" file, freeing the data, a frame's bounds.
  bool (*vectorLoad)(CSprite* sprite, const uint8_t* data, size_t size, int32_t xo, int32_t yo, bool fromFile) = nullptr;
  bool (*vectorLoadFile)(CSprite* sprite, const char* path, int32_t xo, int32_t yo) = nullptr;
  void (*vectorFree)(void* data) = nullptr;
  // One frame's bounds (left, right, top, bottom in pixels) from the vector frame table; false past its end.
  bool (*vectorFrameBounds)(const void* data, int32_t frame, float bounds[4]) = nullptr;
};
extern AssetServices g_AssetServices;

// The answers with their defaults when a service is absent.
inline const char* Assets_ScriptErrorGet() {
  return g_AssetServices.scriptErrorText.get ? g_AssetServices.scriptErrorText.get() : "";
}
inline void Assets_ScriptErrorSet(const char* text) {
  if (g_AssetServices.scriptErrorText.set) g_AssetServices.scriptErrorText.set(text);
}
inline bool Assets_RoomChangePending() {
  return g_AssetServices.dispatch.roomChangePending && g_AssetServices.dispatch.roomChangePending();
}
inline bool Assets_CurrentRoomPersistent() {
  return g_AssetServices.dispatch.currentRoomPersistent && g_AssetServices.dispatch.currentRoomPersistent();
}
inline CRoom* Assets_StageRoom() { return g_AssetServices.stageRoom ? g_AssetServices.stageRoom() : nullptr; }

// True when the file is in the save area or the bundle (names mapped as every file of the runner).
bool Asset_FileExists(const std::string& name);
// Reads the whole file from the save area, else the bundle; false when in neither.
bool Asset_ReadFile(const std::string& name, std::vector<uint8_t>& out);
