// The room subsystem's services table (empty until the wiring fills it).
#include "runner/room/Room_Services.h"

RoomModuleServices g_RoomModuleServices = {};
