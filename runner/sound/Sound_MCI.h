// Media commands: a small interpreter standing in for the platform's, MP3 music through the mixer, CD audio.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Runs one media command; 0 on success, else an error code whose text MCI_GetErrorString gives.
// Commands it does not know are errors; nothing is ever handed to a shell.
uint32_t MCI_SendString(const std::string& command, std::string* reply);
std::string MCI_GetErrorString(uint32_t error);
// Test seam: an interpreter in place of the built-in one (empty: the built-in one).
extern std::function<uint32_t(const std::string& command, std::string* reply)> g_MCIInterpreter;
// Closes every open media file (sound shutdown).
void MCI_CloseAll();
// Closes every open media file and starts the music afresh: no alias in use, music volume 1.0,
// the built-in interpreter (for a process that starts the media layer more than once, such as tests).
void MCI_Reset();

// MP3 music of the legacy sound layer, one file at a time under the alias "MediaFile<n>".
void MP3_Play(const std::string& name, bool loop);
void MP3_Stop();
void MP3_SetVolume(float v);
bool MP3_IsPlaying();
bool MP3_IsPlayingOrPaused();
int MP3_AliasNumber();
float MP3_MusicVolume();
void MP3_SetMusicVolume(float v);

// CD audio built-ins.
void CD_Init();
int CD_Present();
int CD_Number();
int CD_Playing();
int CD_Paused();
int CD_Track();
int CD_Length();
int CD_TrackLength(int track);
int CD_Position();
int CD_TrackPosition();
void CD_Play(int first, int last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int ms);
void CD_SetTrackPosition(int ms);
void CD_OpenDoor();
void CD_CloseDoor();
// MCI_command: the reply text (at most 255 characters), the error not reported.
std::string MCI_Command(const std::string& command);
