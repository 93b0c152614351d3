// Shared by the physics built-in files: the result setter and the registration of each file's built-ins.
#pragma once

struct RValue;

void Physics_SetReal(RValue& result, double v);
// Joint built-ins, in the family's order.
void Function_Physics_Joint_Init();
// Soft-body particle built-ins, in the family's order.
void Function_Physics_Particle_Init();
