// Records of the sound, audio-group, audio-data, shader and embedded-image chunks, kept for their subsystems.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

struct TPageEntry;

// One "SOND" entry as read (nine words).
struct SoundChunkRecord {
  const char* name;
  uint32_t kind;
  const char* extension;
  const char* fileName;
  uint32_t effects;
  float volume;
  float pitch;
  int32_t group;
  int32_t audioIndex;
};
// One "AUDO" entry: the file bytes.
struct AudioDataRecord {
  const uint8_t* data;
  uint32_t length;
};
// One "SHDR" entry.
struct ShaderChunkRecord {
  const char* name;
  uint32_t type;
  const char* sources[8];
  std::vector<const char*> attributes;
  uint32_t blobVersion;
  const uint8_t* blobs[6];
  uint32_t blobSizes[6];
};
struct EmbeddedImage {
  const char* name;
  TPageEntry* entry;
};

void SoundChunk_Reset();
bool SoundChunk_Load(FormView& form, uint64_t chunk, uint32_t length);
bool AudioGroupChunk_Load(FormView& form, uint64_t chunk, uint32_t length);
bool AudioDataChunk_Load(FormView& form, uint64_t chunk, uint32_t length);
// Slots keep empty records (null name) for zero references.
const std::vector<SoundChunkRecord>& SoundChunk_Records();
const std::vector<const char*>& AudioGroupChunk_Names();
const std::vector<AudioDataRecord>& AudioDataChunk_Records();

void ShaderChunk_Reset();
bool ShaderChunk_Load(FormView& form, uint64_t chunk, uint32_t length);
const std::vector<ShaderChunkRecord>& ShaderChunk_Records();

void EmbeddedImages_Reset();
bool EmbeddedImages_Load(FormView& form, uint64_t chunk, uint32_t length);
const std::vector<EmbeddedImage>& EmbeddedImages();
