// Cameras: the camera record, the camera table, following a target, applying to the device and saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CInstance;
struct IBuffer;
struct RoomView;

class CCamera {
public:
    CCamera();
    int32_t GetID() const { return id; }
    void GetViewProjMat(float out[16]) const;
    void GetInvViewProjMat(float out[16]) const;
    bool IsDirty() const { return dirty != 0; }
    bool Is2D() const { return is2d != 0; }
    bool SetViewMat(const float m[16]);
    bool SetProjMat(const float m[16]);
    bool Build2DView(float cx, float cy);
    bool BuildPerspectiveView(float cx, float cy);
    void Apply();
    void Update();
    void BeginScript() { RunScript(beginScript); }
    void EndScript() { RunScript(endScript); }
    void RunScript(int32_t script);
    void CopyFrom(const CCamera& src);
    void Serialise(IBuffer* b) const;
    void Deserialise(IBuffer* b);
    void Rebuild();

    int32_t id = -1;
    float projection[16], view[16], viewProjection[16], invProjection[16], invView[16], invViewProjection[16];
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float speedX = 0, speedY = 0, borderX = 0, borderY = 0, angle = 0;
    int32_t target = -1, beginScript = -1, endScript = -1, updateScript = -1;
    uint8_t is2d = 1, dirty = 0;

private:
    bool AfterMatrixSet();
};

class CCameraManager {
public:
    CCamera* CreateCamera();
    CCamera* CreateCameraFromView(float x, float y, float w, float h, float speedX, float speedY, float borderX,
                                  float borderY, int32_t follow);
    CCamera* CloneCamera(int32_t id);
    void DestroyCamera(int32_t id);
    CCamera* GetCamera(int32_t id);
    CCamera* SetActiveCamera(int32_t id);
    CCamera* GetActiveCamera() const { return active; }
    void UpdateViewCameras();
    void RoomStart();
    void RoomEnd();
    void Clear();
    void Free();
    void Serialise(IBuffer* b) const;
    void Deserialise(IBuffer* b);
    int32_t Count() const { return int32_t(cameras.size()); }
    CCamera* At(int32_t index) const { return cameras[size_t(index)]; }
    CInstance* Placeholder() const { return placeholder; }

private:
    CCamera* Search(int32_t id);
    CCamera* active = nullptr;
    CInstance* placeholder = nullptr;
    std::vector<CCamera*> cameras;
    CCamera* viewCameras[9] = {};
    int32_t lastIndex = 0;
};

extern CCameraManager g_CameraManager;
extern int32_t g_DefaultCameraId;
CCamera* Camera_CreateDefault();

// The cameras of room views: a new camera from a view (its id), a clone (-1 when the id names none), and the
// camera's corners in the room (updated first when dirty; false when the id names none).
int32_t Camera_FromRoomView(const RoomView& view);
int32_t Camera_CloneId(int32_t id);
bool Camera_Corners(int32_t id, float xy[8]);
// The room point under clip-space point (nx, ny) of a camera (the line between its near and far planes meets
// z = 0, as for the corners); false when no camera has the id.
bool Camera_Unproject(int32_t id, float nx, float ny, float& x, float& y);
// Under the version-2 runtime, whether the camera being drawn is not a plain 2D one: sprites are then not
// culled against the view area and tiled images are drawn once.
bool Camera_ActiveNot2D();
