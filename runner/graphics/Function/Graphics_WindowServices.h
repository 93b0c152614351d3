// What the display and window built-ins need from the shell's window; every member may stay null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GRWindowServices {
    void (*setCaption)(const char* text) = nullptr;
    std::string (*getCaption)() = nullptr;
    int (*clientWidth)() = nullptr;
    int (*clientHeight)() = nullptr;
    int (*windowX)() = nullptr;  // screen position of the client area's top-left corner
    int (*windowY)() = nullptr;
    void (*setPosition)(int x, int y) = nullptr;
    void (*setSize)(int w, int h) = nullptr;  // called only with both sizes above 0
    void (*setRectangle)(int x, int y, int w, int h) = nullptr;
    void (*center)() = nullptr;
    bool (*getFullscreen)() = nullptr;
    void (*setCursor)(int cursor) = nullptr;
    int (*getCursor)() = nullptr;
    void (*setColour)(uint32_t colour) = nullptr;
    uint32_t (*getColour)() = nullptr;
    void (*setMinWidth)(int v) = nullptr;
    void (*setMaxWidth)(int v) = nullptr;
    void (*setMinHeight)(int v) = nullptr;
    void (*setMaxHeight)(int v) = nullptr;
    bool (*hasFocus)() = nullptr;
    int (*mouseX)() = nullptr;  // device 0 in client coordinates
    int (*mouseY)() = nullptr;
    void (*setMouse)(int x, int y) = nullptr;  // client coordinates
    int (*viewMouseX)(int view) = nullptr;     // device 0 through one view, in room coordinates
    int (*viewMouseY)(int view) = nullptr;
    int (*viewsMouseX)() = nullptr;            // device 0 through the view under the pointer
    int (*viewsMouseY)() = nullptr;
    // Per monitor: the part of the rectangle on it (or four zeros), then its own rectangle.
    std::vector<double> (*visibleRects)(int x1, int y1, int x2, int y2) = nullptr;
    // The application surface's rectangle inside the client area.
    void (*displayRect)(int& left, int& top, int& right, int& bottom) = nullptr;
    int (*displayColourDepth)() = nullptr;  // bits per pixel of the desktop mode
    int (*displayFrequency)() = nullptr;    // refresh rate of the desktop mode
    int (*getSleepMargin)() = nullptr;
    void (*setSleepMargin)(int ms) = nullptr;
};
