// The X display as a person at the desk meets it: XTest input.
#include "display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace desk
{

void
give_up (const std::string &what)
{
  std::fprintf (stderr, "desk: %s\n", what.c_str ());
  std::abort ();
}

Display *
display ()
{
  static Display *dpy = [] {
    Display *d = XOpenDisplay (nullptr);
    if (!d)
      give_up ("cannot open display");
    return d;
  }();
  return dpy;
}

void
sync ()
{
  XSync (display (), False);
}

int
x_server_pid ()
{
  // A local server of display :N holds /tmp/.XN-lock with its process id.
  const char *name = std::getenv ("DISPLAY");
  int number = -1;
  if (!name || std::sscanf (name, ":%d", &number) != 1)
    return -1;
  std::string lock = "/tmp/.X" + std::to_string (number) + "-lock";
  FILE *f = std::fopen (lock.c_str (), "r");
  int pid = -1;
  if (f)
    {
      if (std::fscanf (f, "%d", &pid) != 1)
        pid = -1;
      std::fclose (f);
    }
  return pid;
}

void
move_pointer (int x, int y)
{
  XTestFakeMotionEvent (display (), -1, x, y, CurrentTime);
  sync ();
}

void
press_button (int button)
{
  XTestFakeButtonEvent (display (), button, True, CurrentTime);
  sync ();
}

void
release_button (int button)
{
  XTestFakeButtonEvent (display (), button, False, CurrentTime);
  sync ();
}

void
click_button (int button)
{
  press_button (button);
  release_button (button);
}

namespace
{

KeyCode
keycode_of (const std::string &name)
{
  KeySym sym = XStringToKeysym (name.c_str ());
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode (display (), sym);
  if (code == 0)
    give_up ("no key for '" + name + "'");
  return code;
}

void
send_key (KeyCode code, bool down)
{
  XTestFakeKeyEvent (display (), code, down, CurrentTime);
}

} // namespace

int
key (const std::string &keysym, std::initializer_list<const char *> modifiers)
{
  std::vector<KeyCode> held;
  for (const char *m : modifiers)
    {
      held.push_back (keycode_of (m));
      send_key (held.back (), true);
    }
  KeyCode code = keycode_of (keysym);
  send_key (code, true);
  send_key (code, false);
  for (auto it = held.rbegin (); it != held.rend (); ++it)
    send_key (*it, false);
  sync ();
  return 2 * int (held.size () + 1);
}

int
type_text (const std::string &text)
{
  int sent = 0;
  for (char c : text)
    {
      std::string name;
      switch (c)
        {
        case ' ':
          name = "space";
          break;
        case '.':
          name = "period";
          break;
        case ',':
          name = "comma";
          break;
        case '-':
          name = "minus";
          break;
        case '+':
          sent += key ("plus", { "Shift_L" });
          continue;
        case '#':
          sent += key ("numbersign", { "Shift_L" });
          continue;
        default:
          if (c >= 'A' && c <= 'Z')
            {
              sent += key (std::string (1, static_cast<char> (c - 'A' + 'a')), { "Shift_L" });
              continue;
            }
          name = std::string (1, c);
        }
      sent += key (name);
    }
  return sent;
}

void
queue_motion (int x, int y)
{
  XTestFakeMotionEvent (display (), -1, x, y, CurrentTime);
}

void
flush ()
{
  XFlush (display ());
}

void
send_motions (const std::vector<std::pair<int, int>> &points)
{
  for (auto [x, y] : points)
    queue_motion (x, y);
  sync ();
}

} // namespace desk
