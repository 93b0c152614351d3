// Registration of the world built-in families.
#include "runner/function/World/Function_World.h"

// Runs each family's init function in turn; a new world family needs its own call here to be
// registered with the rest.
void Function_World_Init() {
  Function_Instance_Init();
  Function_Collision_Init();
  Function_Geometry_Init();
  Function_Room_Init();
  Function_Motion_Init();
  Function_Activation_Init();
  Function_Event_Init();
  Function_Variable_Init();
  Function_Date_Init();
  Function_Input_Init();
  Function_Planning_Init();
  Function_Grid_Init();
}
