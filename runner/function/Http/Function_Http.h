// The HTTP built-ins (registered with the file family).
#pragma once

void Function_Http_Register();
