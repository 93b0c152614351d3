// Registration of the particle and effect built-ins.
#pragma once

void Function_Particle_Init();
