// Clicks through the desktop's RemoteDesktop portal: the way to reach native
// Wayland windows without root. The session is asked for once, up front
// (the desktop may show a dialog), never at a hot-key press. A tick never
// waits for the bus: its events join a queue, and none is dropped while the
// button clicks. The queue sends one event at a time, the next when the last
// is answered, because the portal front end handles each call on a thread of
// its own and would otherwise let a release overtake its press. A release
// given on its own (a channel's stop) drops the button's events still
// waiting: nothing clicks on after a stop.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QString>
#include <array>
#include <deque>
#include <optional>
#include <functional>
#include <memory>
#include <string>

#include "platform/pointer_input.h"

namespace pulsator::portal {

class MessageRelay;

class RemoteDesktopPointer : public PointerInput {
 public:
  enum class State { Idle, Running, Refused, Closed };

  // The file where the desktop's restore token is kept between runs (the
  // user's state folder, one file of its own; empty: none is kept).
  static std::string TokenFile();
  explicit RemoteDesktopPointer(QDBusConnection bus, std::string token_file = TokenFile());
  ~RemoteDesktopPointer();
  RemoteDesktopPointer(const RemoteDesktopPointer&) = delete;
  RemoteDesktopPointer& operator=(const RemoteDesktopPointer&) = delete;

  // True when the desktop offers the portal (any version).
  bool Available();
  // Asks the desktop for a pointer session and waits for its answer (the
  // user may have to allow it). False with LastError() saying why. Where
  // the portal can (version 2), the user's permission is asked to persist:
  // the token the desktop answers is kept and handed back at the next
  // start, and a token the desktop refuses is dropped and the user asked.
  bool Start(int timeout_ms = 120000);
  // Releases every button we hold, then ends the session. Safe to call
  // twice and after the desktop ended it.
  void Close();
  // Called once when the desktop ends the session or the portal goes away;
  // every button the session held counts as released by then.
  void SetClosedHandler(std::function<void(const QString& why)> on_closed);

  State state() const { return state_; }
  QString LastError() const { return error_; }
  // The running session's object path (empty when none).
  QString SessionPath() const { return state_ == State::Running ? session_ : QString(); }
  bool ButtonHeld(MouseButton button) const { return held_[Index(button)]; }

  // A release drops the button's events not yet sent, then lets go of it
  // where it is down (or will be, once the event in flight is taken).
  void SendButton(MouseButton button, bool down) override;
  void SendClick(MouseButton button, bool repress) override;
  // The compositor delivers the session's input to whatever window is in
  // front, Wayland or X11: only a dead session reaches nothing.
  bool InputReachesForeground() override { return state_ == State::Running; }

 private:
  static int Index(MouseButton b) { return static_cast<int>(b); }
  // The portal's version; none when it does not offer RemoteDesktop.
  std::optional<unsigned> PortalVersion();
  bool StartSession(int timeout_ms, bool persist, const QString& token);
  QString SavedToken() const;
  void KeepToken(const QString& token);
  void Notify(MouseButton button, bool down);
  // Forgets the button's events still waiting; its state is then the one
  // last sent.
  void DropWaiting(MouseButton button);
  void SendNext();
  // Sends what waits and waits for each answer (before the session closes).
  void Flush();
  void Ended(const QString& why);

  QDBusConnection bus_;
  State state_ = State::Idle;
  QString session_;
  QString error_;
  std::string token_file_;
  bool user_refused_ = false;  // the last start's answer was the user's "no"
  // By Index (left, right, middle): down once every queued event is sent,
  // and down as last sent to the desktop.
  std::array<bool, 3> held_{};
  std::array<bool, 3> sent_down_{};
  struct Waiting {
    QDBusMessage call;
    MouseButton button;
    bool down;
  };
  std::deque<Waiting> queue_;
  QDBusPendingCallWatcher* in_flight_ = nullptr;  // the call awaiting its answer
  // Owns the answers' watchers: none outlives this object.
  std::unique_ptr<QObject> context_;
  std::unique_ptr<MessageRelay> closed_relay_;
  std::unique_ptr<QDBusServiceWatcher> vanish_watch_;
  std::function<void(const QString&)> on_closed_;
};

}  // namespace pulsator::portal
