// The drawing layer's services table (empty until the wiring fills it).
#include "runner/graphics/Graphics_Services.h"

GRServices g_GRServices;
