// SDL keys to the Windows virtual-key numbers the game uses.
#pragma once

namespace zb::window {

// Virtual-key number of an SDL scancode (letters and digits follow the keycode,
// so the layout decides them); 0 when the key has no number.
int VirtualKeyFromSdl(int scancode, int keycode);
// 160/161 -> 16 (shift), 162/163 -> 17 (control), 164/165 -> 18 (alt); others unchanged.
int GenericVirtualKey(int vk);

}  // namespace zb::window
