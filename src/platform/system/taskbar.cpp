/*
 * Marks a window to be left out of taskbar and pager by adding two atoms to its _NET_WM_STATE
 * property, and does nothing when Qt is not running on X11. The list already on the window is
 * read, extended and written back whole, so states set earlier survive.
 */
#include "platform/system/native/taskbar.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

namespace forms {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // With 0 for only-if-exists the server creates a missing atom, so XCB_ATOM_NONE here means the
  // request failed.
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

void KeepOffTaskbar(QWidget* window) {
  // Qt has no call for this, so the state goes on the X window directly. Qt
  // keeps the atoms it finds there when it sets its own states at mapping.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  // winId() creates the native window if there is none yet, giving the property a window to go on.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t wanted[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE) return;

  std::vector<xcb_atom_t> atoms;
  if (xcb_get_property_reply_t* reply =
          xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
      const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
      // The length is in bytes and an atom takes four: 8 bytes give 2 atoms.
      atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  for (xcb_atom_t atom : wanted)
    if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                      atoms.data());
  // xcb buffers requests; without the flush the change could sit unsent.
  xcb_flush(c);
}

}  // namespace forms
