// The HTTP built-ins (registered with the file family).
#pragma once

void Function_Http_Register();

struct AssetImageRequest;
// Downloads an image for a sprite or background; when it ends, the request's Loaded runs and the image event
// (subtype 60) carries "filename", "id", "http_status" and "status".
void Http_ImageRequest(const char* url, AssetImageRequest* request);
