// The Num Lock toggle as the system keeps it (a local toggle without video).
#pragma once

namespace zb::window {

bool NumLockOn();
void SetNumLock(bool on);

}  // namespace zb::window
