// A screen reader of the test's own: the real Orca, heard through what it hands to speech.
#include "screen_reader.h"

#include <algorithm>
#include <glib.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "display.h"
#include "waiting.h"

namespace screen_reader
{
namespace
{

std::string
squeezed (const std::string &line)
{
  std::string out;
  for (char c : line)
    if (!(c == ' ' && (out.empty () || out.back () == ' ')))
      out += c;
  while (!out.empty () && out.back () == ' ')
    out.pop_back ();
  return out;
}

std::vector<std::string>
lines_in (const std::string &path)
{
  std::vector<std::string> lines;
  std::istringstream in (desk::read_file (path));
  for (std::string line; std::getline (in, line);)
    if (!squeezed (line).empty ())
      lines.push_back (squeezed (line));
  return lines;
}

// The texts of the log's "SPEECH OUTPUT: 'text'" lines.
std::vector<std::string>
sent_in (const std::string &log)
{
  std::vector<std::string> sent;
  const std::string tag = "SPEECH OUTPUT: '";
  std::istringstream in (desk::read_file (log));
  for (std::string line; std::getline (in, line);)
    {
      // SPEECH OUTPUT: 'Red text.'{'established': False}
      size_t at = line.find (tag);
      size_t brace = line.rfind ("{'");
      size_t end = brace == std::string::npos || brace == 0 ? brace : line.rfind ('\'', brace - 1);
      if (at != std::string::npos && end != std::string::npos && end >= at + tag.size ())
        sent.push_back (line.substr (at + tag.size (), end - at - tag.size ()));
    }
  return sent;
}

std::string
replaced (std::string text, const std::string &from, const std::string &to)
{
  size_t at = text.find (from);
  if (at == std::string::npos)
    desk::give_up ("Orca's launcher has no \"" + from + "\"");
  return text.replace (at, from.size (), to);
}

} // namespace

std::string
to_text (const std::vector<std::string> &lines)
{
  std::string text;
  for (const std::string &line : lines)
    text += "  \"" + line + "\"\n";
  return text;
}

Orca::Orca ()
{
  std::string home = dir / "home", conf = dir / "speech", socket = dir / "speech.sock";
  g_mkdir_with_parents ((conf + "/modules").c_str (), 0755);
  g_mkdir_with_parents (home.c_str (), 0755);

  // speech-dispatcher's own dictionaries, so that the file holds what a synthesiser would be
  // given; the one module appends each text to the file and plays nothing.
  desk::write_file (conf + "/speechd.conf", "AddModule \"file\" \"sd_generic\" \"file.conf\"\n"
                                            "DefaultModule file\n"
                                            "LanguageDefaultModule \"en\" \"file\"\n"
                                            "AudioOutputMethod \"alsa\"\n"
                                            "AudioALSADevice \"null\"\n"
                                            "SymbolsPreproc \"char\"\n"
                                            "SymbolsPreprocFile \"gender-neutral.dic\"\n"
                                            "SymbolsPreprocFile \"font-variants.dic\"\n"
                                            "SymbolsPreprocFile \"symbols.dic\"\n"
                                            "SymbolsPreprocFile \"emojis.dic\"\n"
                                            "SymbolsPreprocFile \"orca.dic\"\n"
                                            "SymbolsPreprocFile \"orca-chars.dic\"\n");
  desk::write_file (conf + "/modules/file.conf",
                    "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " + dir / "spoken.txt"
                        + "\"\n"
                          "GenericStripPunctChars \"\"\n"
                          "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                          "AddVoice \"en\" \"MALE1\" \"file\"\n"
                          "DefaultVoice \"file\"\n");
  desk::write_file (dir / "spoken.txt", "");
  desk::spawn (speech,
               { "speech-dispatcher", "-s", "-t", "0", "-C", conf, "-c", "unix_socket", "-S",
                 socket, "-L", dir.path },
               { { "HOME", home } });
  struct stat st;
  if (!desk::wait_until ([&] { return stat (socket.c_str (), &st) == 0; }, 15000))
    {
      problem = "speech-dispatcher never made its socket:\n" + speech.stderr_text ();
      return;
    }

  // Orca stops any process of its user named "orca", and names itself so: the copy of its
  // launcher takes another name, unique to this run, and writes its log a line at a time.
  std::string name = "hv-sr-" + std::to_string (getpid ());
  std::string launcher = desk::read_file ("/usr/bin/orca");
  launcher = replaced (launcher, "setProcessName('orca')", "setProcessName('" + name + "')");
  launcher = replaced (launcher, "-x orca", "-x " + name);
  launcher = replaced (launcher, "open(args.debug_file, 'w')",
                       "open(args.debug_file, 'w', buffering=1)");
  desk::write_file (dir / name, launcher);
  desk::spawn (orca, { "/usr/bin/python3", dir / name, "--debug-file=" + dir / "orca.log" },
               { { "HOME", home },
                 { "XDG_CONFIG_HOME", home + "/.config" },
                 { "XDG_DATA_HOME", home + "/.local/share" },
                 { "SPEECHD_ADDRESS", "unix_socket:" + socket } });
  started = desk::wait_until (
      [&] {
        std::vector<std::string> s = lines_in (dir / "spoken.txt");
        return std::find (s.begin (), s.end (), "Screen reader on.") != s.end ();
      },
      30000);
  if (!started)
    problem
        = "Orca never said it was on; it printed:\n" + orca.stdout_text () + orca.stderr_text ();
  mark ();
}

Orca::~Orca ()
{
  orca.end ();
  speech.end ();
}

void
Orca::mark ()
{
  synthesised_mark = lines_in (dir / "spoken.txt").size ();
  sent_mark = sent_in (dir / "orca.log").size ();
}

Heard
Orca::heard () const
{
  std::vector<std::string> s = lines_in (dir / "spoken.txt");
  std::vector<std::string> o = sent_in (dir / "orca.log");
  return { { s.begin () + std::min (synthesised_mark, s.size ()), s.end () },
           { o.begin () + std::min (sent_mark, o.size ()), o.end () } };
}

Heard
Orca::wait_for (const std::vector<std::string> &lines, int timeout_ms, int quiet_ms)
{
  desk::wait_until (
      [&] {
        std::vector<std::string> s = heard ().synthesised;
        return std::search (s.begin (), s.end (), lines.begin (), lines.end ()) != s.end ();
      },
      timeout_ms);
  // Whatever else the same moment brings: a second utterance of the value, say.
  size_t count = heard ().synthesised.size ();
  for (int looks = 0; looks < 10; looks++)
    {
      desk::run_for (quiet_ms);
      size_t now = heard ().synthesised.size ();
      if (now == count)
        break;
      count = now;
    }
  return heard ();
}

} // namespace screen_reader
