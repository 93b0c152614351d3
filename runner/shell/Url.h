// Handing URLs and files of the save area or bundle to the desktop.
#pragma once

#include <string>

// Backslashes to '/', and every run of slashes to one except the two after a ':'.
std::string Url_Normalise(const std::string& url);
// Starts the desktop's handler for the URL (http, https and mailto only); 0 when it
// was started, else 1 after reporting "Could not launch openUrl".
int OS_OpenURL(const std::string& url);
// url_open on its string argument: files of the save area or bundle, or a URL.
int Url_Open(const std::string& text);
