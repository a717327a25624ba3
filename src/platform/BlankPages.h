#pragma once

#include <cstddef>

class QWidget;

// Memory that holds nothing but zero bytes, given back to the system. A
// translucent window's backing store is mostly transparent pixels (zeros):
// the notch's panel keeps a 5-MB store of which the collapsed notch draws a
// strip, and its first paint clears all of it.
namespace blank_pages {

// Gives back every whole page of [data, data + bytes) that holds only zero
// bytes; such a page reads as zeros afterwards, shared memory included (an X
// server's view of it too). Returns the bytes given back.
std::size_t release(void* data, std::size_t bytes);

// The same for the pixels of a window's backing store, between its paints.
// Returns 0 where its store is not an image in memory.
std::size_t releaseWindow(QWidget& window);

// Releases the window's blank pages after each paint of a large part of it
// (its first, an expose, a collapse), once that paint has gone out.
void keepReleased(QWidget& window);

} // namespace blank_pages
