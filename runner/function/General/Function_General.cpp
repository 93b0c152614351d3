// Registration of the general built-ins, one family after another.
#include "runner/function/General/Function_General.h"

void Function_Math_Init() {
  Function_Types_Init();
  Function_Maths_Init();
  Function_Types_Conversions_Init();
  Function_Strings_Init();
  Function_Geometry_Maths_Init();
}
