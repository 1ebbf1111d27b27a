// platform/draw/GdiDevice.h
//
// How a device context reaches pixels: the surface it draws on, where its
// device origin lies on that surface, and what it may touch. Internal to
// the drawing layer.
#pragma once

#include <memory>

#include "platform/draw/GdiObjects.h"
#include "platform/draw/GdiRaster.h"

namespace gdi {

// A painter for the DC: its surface, origin and clip (visible part of the
// device narrowed by the selected clip region). Nothing() when the DC has
// nothing to draw on.
TPainter PainterOf(TDcObject& dc);
// The DC's visible region in device coordinates, before the clip region.
TRegion DeviceArea(TDcObject& dc);

// Windows and the screen belong to the window system, which sits above the
// drawing layer: it hands in how their DCs reach pixels when it starts
// (platform/win/PaintDC.cpp). Until then there is no window to draw on and no
// screen, as when no window system exists.
struct TWindowDevices {
  // The top-level surface of a window DC, the device origin on it and the
  // visible region (surface coordinates). False for a window gone.
  bool (*windowDevice)(TDcObject& dc, std::shared_ptr<TSurface>& surface, TPoint& origin,
                       TRegion& visible) = nullptr;
  // Tells the display that `area` (surface coordinates) of the DC's window
  // may be drawn into now. A DC of GetDC/GetDCEx may be held across
  // messages (a drag's XOR line lives in one until the drag ends), and what
  // it draws must reach the screen meanwhile, not only when it is released.
  void (*noteDrawing)(TDcObject& dc, const TRegion& area) = nullptr;
  // The screen's surface (the desktop), for DCs of no window.
  std::shared_ptr<TSurface> (*screenSurface)() = nullptr;
};
// `devices` lives as long as the process.
void SetWindowDevices(const TWindowDevices* devices);

// The installed window devices' answers (false, nothing, nullptr without them).
bool WindowDevice(TDcObject& dc, std::shared_ptr<TSurface>& surface, TPoint& origin,
                  TRegion& visible);
void NoteDrawing(TDcObject& dc, const TRegion& area);
std::shared_ptr<TSurface> ScreenSurface();

// Logical to device.
inline TPoint ToDevice(const TDcObject& dc, int x, int y) {
  return TPoint{x - dc.attrs.windowOrg.x + dc.attrs.viewportOrg.x,
                y - dc.attrs.windowOrg.y + dc.attrs.viewportOrg.y};
}
inline TRect ToDevice(const TDcObject& dc, const TRect& r) {
  const TPoint a = ToDevice(dc, r.x0, r.y0);
  return r.Translated(a.x - r.x0, a.y - r.y0);
}

// The paint of a brush / of the current pen in this DC (colours resolved
// against the DC's text and background colours and modes).
TPaint BrushPaint(const TDcObject& dc, const TBrushObject* brush, const TPainter& painter);
TPaint PenPaint(const TDcObject& dc);

}  // namespace gdi
