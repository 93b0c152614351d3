// Registration of the skeleton built-ins (instance tracks, skins, attachments, bones, bounds; skeleton drawing).
#pragma once

void Function_Skeleton_Init();
