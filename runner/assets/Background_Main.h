// Backgrounds: the "BGND" records, backgrounds made at run time and the background table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "runner/assets/Form_Reader.h"

struct TPageEntry;
class CBitmap32;
class IBitmap;

class CBackground {
 public:
  CBackground();
  virtual ~CBackground();
  bool LoadFromChunk(FormView& form, uint64_t record, bool version2);
  void Clear();
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  bool GetTransparent() const { return transparent; }
  bool GetSmooth() const { return smooth; }
  bool GetPreload() const { return preload; }

  void CreateTexture();
  void MakeOwnTextureEntry();
  void Assign(const CBackground* source);
  // Gives a game-data background its own image read back from its page; false when it cannot.
  bool ReadFromTexture();
  void CreateFromScreen(IBitmap* image, bool removeBack, bool smoothEdges, bool preloadFlag, bool keepAlpha);
  void CreateColour(int32_t w, int32_t h, int32_t colour, bool preloadFlag);
  void CreateGradient(int32_t w, int32_t h, int32_t colour1, int32_t colour2, int32_t kind, bool preloadFlag);
  void SetAlphaFromBackground(const CBackground* source);
  bool LoadFromFile(const std::string& path, bool removeBack, bool smoothEdges, bool preloadFlag, bool keepAlpha);
  bool LoadFromData(const char* name, const uint8_t* data, size_t size, bool removeBack, bool smoothEdges,
                    bool preloadFlag, bool keepAlpha);
  // The decoding of LoadFromData without its line: false when no decoder takes the data.
  bool DecodeData(const uint8_t* data, size_t size, bool removeBack, bool smoothEdges, bool preloadFlag,
                  bool keepAlpha);
  bool LoadFromPixels(const uint32_t* pixels, int w, int h, bool removeBack, bool smoothEdges, bool preloadFlag,
                      bool keepAlpha);

  int32_t width = 0, height = 0;
  bool transparent = false, smooth = false, preload = false;
  int32_t textureId = -1;
  std::unique_ptr<CBitmap32> image;  // backgrounds made or duplicated at run time
  TPageEntry* entry = nullptr;
  bool ownsEntry = false;
  int32_t tileWords[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t* tileData = nullptr;

 private:
  void FreeTexture();
  void FreeEntry();
  std::unique_ptr<TPageEntry> ownedEntry_;
};

bool Background_Load(FormView& form, uint64_t chunk, uint32_t length);
void Background_FreeTable();
void Background_FreeAll();
// Texture and own entry of every background with an image (graphics start-up).
void Background_InitTextures();
int32_t Background_Number();
bool Background_Exists(int32_t index);
const char* Background_Name(int32_t index);
CBackground* Background_Data(int32_t index);
int32_t Background_Find(const char* name);
int32_t Background_Add(const char* file, bool removeBack, bool smooth, bool preload);
bool Background_Replace(int32_t index, const char* file, bool removeBack, bool smooth, bool preload);
int32_t Background_New();
void Background_AppendSlot();
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);
bool Background_Delete(int32_t index);
