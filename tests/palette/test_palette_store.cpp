// The palette on a path, with no state of the program's: reads that stop where the format
// stops whatever the file is, and saves that survive full disks, unwritable directories, links,
// devices, FIFOs and a process killed mid-write.
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "colour.h"
#include "files.h"
#include "palette/palette_format.h"
#include "palette/palette_store.h"
#include "processes.h"

namespace
{

mode_t
mode_of (const std::string &path)
{
  struct stat st;
  return stat (path.c_str (), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::array<Rgb, swatch_count>
colours_of (const std::function<Rgb (int)> &colour)
{
  std::array<Rgb, swatch_count> colours;
  for (int i = 0; i < swatch_count; i++)
    colours[i] = colour (i);
  return colours;
}

std::string
palette_bytes (const std::function<Rgb (int)> &colour)
{
  return format_palette (colours_of (colour));
}

Rgb
bright (int i)
{
  return { 200 + i, 10 + i, 255 - i };
}

std::vector<Rgb>
bright_colours ()
{
  std::array<Rgb, swatch_count> all = colours_of (bright);
  return { all.begin (), all.end () };
}

// A temporary directory that holds the palette's directory, as a HOME holds .config; nothing
// of the program's HOME takes part.
struct Place : desk::TempDir
{
  Place () { g_mkdir (config ().c_str (), 0755); }
  std::string
  config () const
  {
    return *this / ".config";
  }
  std::string
  palette () const
  {
    return config () + "/HuevaneColours";
  }
};

// Gives up every capability, so that file permissions bind even a process run as root.
void
drop_capabilities ()
{
  __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
  __user_cap_data_struct data[2] = {};
  syscall (SYS_capset, &header, data);
}

bool
can_create_in (const std::string &dir)
{
  std::string probe = dir + "/probe";
  int fd = open (probe.c_str (), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0)
    return false;
  close (fd);
  unlink (probe.c_str ());
  return true;
}

// From now on in this process, system call nr fails with error whenever its argument arg
// has one of the bits of value set (any_bit) or equals value. False if the filter could not be
// installed.
bool
refuse_system_call (int nr, int arg, unsigned value, bool any_bit, int error)
{
  sock_filter filter[] = {
    BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
    BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, unsigned (nr), 0, 3),
    BPF_STMT (BPF_LD | BPF_W | BPF_ABS,
              unsigned (offsetof (seccomp_data, args) + arg * sizeof (__u64))),
    BPF_JUMP (BPF_JMP | (any_bit ? BPF_JSET : BPF_JEQ) | BPF_K, value, 0, 1),
    BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned (error)),
    BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = { sizeof filter / sizeof filter[0], filter };
  return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
         && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Makes every open of an unnamed file fail as on a file system that does not offer them, so
// that saves take the named temporary file. True if such an open now fails.
bool
refuse_unnamed_files ()
{
  if (!refuse_system_call (SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, true, EOPNOTSUPP))
    return false;
  int fd = open (g_get_tmp_dir (), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0)
    close (fd);
  return fd < 0 && errno == EOPNOTSUPP;
}

// Makes fcntl (F_GETFL) fail, as fdopendir needs it, so that no directory stream can be made
// from a descriptor. True if fdopendir now fails.
bool
refuse_directory_streams ()
{
  if (!refuse_system_call (SYS_fcntl, 1, F_GETFL, false, EBADF))
    return false;
  int fd = open (g_get_tmp_dir (), O_RDONLY | O_DIRECTORY);
  DIR *dir = fdopendir (fd);
  if (dir)
    closedir (dir);
  else
    close (fd);
  return !dir;
}

// The descriptors this process holds open.
int
open_descriptors ()
{
  int n = 0;
  for (int fd = 0; fd < 1024; fd++)
    n += fcntl (fd, F_GETFD) != -1;
  return n;
}

// Caps the process's address space at what it uses now plus the headroom.
void
cap_address_space (size_t headroom)
{
  size_t pages = 0;
  if (FILE *f = std::fopen ("/proc/self/statm", "r"))
    {
      if (std::fscanf (f, "%zu", &pages) != 1)
        pages = 0;
      std::fclose (f);
    }
  rlim_t cap = pages * sysconf (_SC_PAGESIZE) + headroom;
  rlimit limit = { cap, cap };
  setrlimit (RLIMIT_AS, &limit);
}

void
put_repeated (const std::string &path, const std::string &head, char filler, size_t count,
              const std::string &tail)
{
  FILE *f = std::fopen (path.c_str (), "w");
  ASSERT_NE (f, nullptr);
  std::fputs (head.c_str (), f);
  std::string block (1 << 20, filler);
  for (size_t done = 0; done < count; done += block.size ())
    std::fwrite (block.data (), 1, std::min (block.size (), count - done), f);
  std::fputs (tail.c_str (), f);
  ASSERT_EQ (std::fclose (f), 0);
}

constexpr int child_could_not_set_up = 3;

} // namespace

TEST (PaletteStore, SaveKeepsPermissionBitsOfExistingFile)
{
  for (mode_t mode : { 0600, 0640, 0604, 0664, 0700 })
    {
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      desk::write_file (place.palette (), "1 2 3\n");
      chmod (place.palette ().c_str (), mode);
      write_palette_file (place.palette ().c_str (), colours_of (bright));
      EXPECT_EQ (desk::file_bytes (place.palette ()), palette_bytes (bright));
      EXPECT_EQ (mode_of (place.palette ()), mode) << std::oct << mode;
    }
}

TEST (PaletteStore, LinkedPaletteStaysALinkAndItsTargetIsReplaced)
{
  const struct
  {
    const char *name;
    // Each link and what it points to; "@" stands for the temporary HOME.
    std::vector<std::pair<const char *, const char *>> links;
    const char *target; // in the directory kept
    bool target_exists;
  } cases[] = {
    { "relative", { { ".config/HuevaneColours", "../kept/mine" } }, "mine", true },
    { "absolute", { { ".config/HuevaneColours", "@/kept/mine" } }, "mine", true },
    { "chain",
      { { ".config/HuevaneColours", "other" }, { ".config/other", "../kept/mine" } },
      "mine",
      true },
    { "dangling", { { ".config/HuevaneColours", "../kept/new" } }, "new", false },
  };
  for (const auto &c : cases)
    {
      Place place;
      auto dest_of = [&] (const char *to) { return to[0] == '@' ? place.path + (to + 1) : to; };
      g_mkdir (place.config ().c_str (), 0755);
      std::string kept = place / "kept";
      g_mkdir (kept.c_str (), 0755);
      std::string target = kept + "/" + c.target;
      if (c.target_exists)
        {
          desk::write_file (target, "1 2 3\n");
          chmod (target.c_str (), 0640);
        }
      for (const auto &[link, to] : c.links)
        ASSERT_EQ (symlink (dest_of (to).c_str (), (place / link).c_str ()), 0);
      write_palette_file (place.palette ().c_str (), colours_of (bright));
      EXPECT_EQ (desk::file_bytes (target), palette_bytes (bright)) << c.name;
      mode_t mask = umask (0);
      umask (mask);
      EXPECT_EQ (mode_of (target), c.target_exists ? 0640u : 0666u & ~mask) << c.name;
      for (const auto &[link, to] : c.links)
        {
          gchar *read = g_file_read_link ((place / link).c_str (), nullptr);
          EXPECT_EQ (read ? std::string (read) : "<not a link>", dest_of (to)) << c.name;
          g_free (read);
        }
      EXPECT_EQ (desk::list_directory (kept), std::vector<std::string>{ c.target }) << c.name;
    }
}

// A file-size limit below a palette's size, even of nothing at all: the save fails without
// a word, the process goes on and the old palette stays whole.
TEST (PaletteStore, FileSizeLimitKeepsOldBytesAndTheProcessAndLeavesNoTemporaryFile)
{
  for (rlim_t size_limit : { 0, 100 })
    {
      SCOPED_TRACE ("file-size limit " + std::to_string (size_limit));
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      const std::string old_bytes = palette_bytes ([] (int i) { return Rgb{ i, 2 * i, 3 * i }; });
      desk::write_file (place.palette (), old_bytes);
      desk::ChildResult child = desk::run_in_child ([&] {
        rlimit limit = { size_limit, size_limit };
        setrlimit (RLIMIT_FSIZE, &limit);
        // The limit must really refuse a palette's worth of bytes.
        std::signal (SIGXFSZ, SIG_IGN);
        std::string probe = place / "probe";
        int fd = open (probe.c_str (), O_WRONLY | O_CREAT, 0600);
        std::string big (200, 'x');
        bool refused = write (fd, big.data (), big.size ()) < 200;
        close (fd);
        unlink (probe.c_str ());
        std::signal (SIGXFSZ, SIG_DFL);
        if (!refused)
          return child_could_not_set_up;
        write_palette_file (place.palette ().c_str (), colours_of (bright));
        return 0;
      });
      ASSERT_TRUE (WIFEXITED (child.status)) << "ended by signal " << WTERMSIG (child.status);
      ASSERT_NE (WEXITSTATUS (child.status), child_could_not_set_up);
      EXPECT_EQ (WEXITSTATUS (child.status), 0);
      EXPECT_EQ (child.output, "");
      EXPECT_EQ (desk::file_bytes (place.palette ()), old_bytes);
      EXPECT_EQ (desk::list_directory (place.config ()),
                 std::vector<std::string>{ "HuevaneColours" });
    }
}

// As with a rewrite in place, a writable palette takes the save even where its directory
// takes no new file, and a read-only palette keeps its bytes.
TEST (PaletteStore, ReadOnlyConfigOrPaletteSavesAsARewriteInPlaceWouldAndTheProcessGoesOn)
{
  const struct
  {
    const char *name;
    mode_t config_mode, file_mode;
    bool lands;
  } cases[] = {
    { ".config read-only, palette writable", 0555, 0644, true },
    { "palette read-only", 0755, 0444, false },
    { "both read-only", 0555, 0444, false },
  };
  for (const auto &c : cases)
    {
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      const std::string old_bytes = palette_bytes ([] (int i) { return Rgb{ i, i, 9 }; });
      desk::write_file (place.palette (), old_bytes);
      chmod (place.palette ().c_str (), c.file_mode);
      chmod (place.config ().c_str (), c.config_mode);
      desk::ChildResult child = desk::run_in_child ([&] {
        drop_capabilities ();
        bool file_writable = access (place.palette ().c_str (), W_OK) == 0;
        if (can_create_in (place.config ()) == (c.config_mode == 0755)
            && file_writable == ((c.file_mode & 0200) != 0))
          {
            write_palette_file (place.palette ().c_str (), colours_of (bright));
            // Still running, with the new colours in memory.
            return 0;
          }
        return child_could_not_set_up;
      });
      ASSERT_TRUE (WIFEXITED (child.status)) << c.name;
      ASSERT_NE (WEXITSTATUS (child.status), child_could_not_set_up) << c.name;
      EXPECT_EQ (WEXITSTATUS (child.status), 0) << c.name;
      EXPECT_EQ (child.output, "") << c.name;
      EXPECT_EQ (desk::file_bytes (place.palette ()), c.lands ? palette_bytes (bright) : old_bytes)
          << c.name;
      EXPECT_EQ (mode_of (place.palette ()), c.file_mode) << c.name;
      EXPECT_EQ (desk::list_directory (place.config ()),
                 std::vector<std::string>{ "HuevaneColours" })
          << c.name;
    }
}

// A child saves in a loop, each save a different palette, and is killed at a random moment
// within its first few saves; whatever moment it was, the file holds one complete palette,
// and after the next save nothing else is left in the directory. Both with unnamed
// temporary files and with the named ones of file systems that refuse those.
TEST (PaletteStore, KilledWhileSavingLeavesACompletePaletteAndTheNextSaveNoTemporaryFile)
{
  auto palette_number = [] (unsigned n) {
    return [n] (int i) { return Rgb{ int (n % 256), int (n / 256 % 256), int ((n + i) % 256) }; };
  };
  for (bool unnamed_refused : { false, true })
    {
      SCOPED_TRACE (unnamed_refused ? "named temporary files" : "unnamed temporary files");
      Place place;
      write_palette_file (place.palette ().c_str (), colours_of (palette_number (0)));
      std::mt19937 rng (7);
      int changed = 0;
      std::string last = desk::read_file (place.palette ());
      const int rounds = 150;
      for (int round = 0; round < rounds; round++)
        {
          int ready[2];
          ASSERT_EQ (pipe (ready), 0);
          unsigned start = (round + 1) * 300;
          desk::Process saver;
          desk::start_in_child (saver, [&] {
            if (unnamed_refused && !refuse_unnamed_files ())
              return child_could_not_set_up;
            for (unsigned n = start;; n++)
              {
                std::array<Rgb, swatch_count> colours = colours_of (palette_number (n));
                if (n == start + 1)
                  (void)!write (ready[1], "x", 1);
                write_palette_file (place.palette ().c_str (), colours);
              }
          });
          // With the write end closed here, a child that dies early ends the read.
          close (ready[1]);
          char byte;
          ssize_t got = read (ready[0], &byte, 1);
          g_usleep (std::uniform_int_distribution<> (0, 1500) (rng));
          saver.kill_now ();
          close (ready[0]);
          ASSERT_EQ (got, 1) << "round " << round << ": the child never finished a save";
          EXPECT_EQ (saver.stdout_text (), "") << "round " << round;

          std::string bytes = desk::read_file (place.palette ());
          std::vector<Rgb> read_back = parse_palette (bytes);
          ASSERT_EQ (read_back.size (), 24u) << "round " << round << ": \"" << bytes << "\"";
          std::array<Rgb, swatch_count> as_read;
          std::copy (read_back.begin (), read_back.end (), as_read.begin ());
          ASSERT_EQ (format_palette (as_read), bytes) << "round " << round;
          // All 24 lines come from one save of this round's child.
          unsigned n = read_back[0].r + 256 * read_back[0].g;
          EXPECT_EQ (bytes, palette_bytes (palette_number (n))) << "round " << round;
          EXPECT_GE (n, start) << "round " << round;
          changed += bytes != last;
          // The kill may have come between naming a temporary file and the rename.
          for (const std::string &name : desk::list_directory (place.config ()))
            EXPECT_TRUE (name == "HuevaneColours"
                         || g_str_has_prefix (name.c_str (), ".HuevaneColours."))
                << name;
          write_palette_file (place.palette ().c_str (), colours_of (palette_number (start - 1)));
          EXPECT_EQ (desk::list_directory (place.config ()),
                     std::vector<std::string>{ "HuevaneColours" })
              << "round " << round;
          last = desk::read_file (place.palette ());
        }
      EXPECT_EQ (changed, rounds);
    }
}

// The reader reads no further than the fscanf loop would and holds no more than a number's
// worth of the file: endless zeros, a huge file and a pipe that stays open all load at once.
TEST (PaletteStore, LoadStopsWhereTheFormatStopsAndStaysSmallWhateverTheFileHolds)
{
  const size_t big = 48u << 20;
  const size_t headroom = 16u << 20;
  const std::string palette = palette_bytes (bright);
  const std::vector<Rgb> all_bright = bright_colours ();
  std::vector<Rgb> huge_number (all_bright.begin (), all_bright.begin () + 5);
  huge_number.push_back ({ 255, 7, 8 });
  size_t after_five = 0;
  for (int i = 0; i < 5; i++)
    after_five = palette.find ('\n', after_five) + 1;
  const std::string first_five = palette.substr (0, after_five);

  enum class Source
  {
    file,
    fifo,      // a writer that opens after the reader, writes the bytes and stays
    dev_stdin, // the palette a link to /dev/stdin, a pipe that stays open
  };
  const struct
  {
    const char *name;
    Source source;
    std::function<void (const std::string &)> make; // puts the file at the path given
    std::vector<Rgb> expected;
  } cases[] = {
    { "a link to /dev/zero",
      Source::file,
      [] (const std::string &p) { ASSERT_EQ (symlink ("/dev/zero", p.c_str ()), 0); },
      {} },
    { "a palette, then many megabytes of spaces", Source::file,
      [&] (const std::string &p) { put_repeated (p, palette, ' ', big, ""); }, all_bright },
    { "many megabytes of spaces within the palette", Source::file,
      [&] (const std::string &p) {
        put_repeated (p, first_five, ' ', big, palette.substr (first_five.size ()));
      },
      all_bright },
    { "a number of many megabytes of digits", Source::file,
      [&] (const std::string &p) { put_repeated (p, first_five, '9', big, " 7 8 x"); },
      huge_number },
    { "a FIFO that stays open", Source::fifo,
      [] (const std::string &p) { ASSERT_EQ (mkfifo (p.c_str (), 0600), 0); }, all_bright },
    { "a link to /dev/stdin that stays open", Source::dev_stdin,
      [] (const std::string &p) { ASSERT_EQ (symlink ("/dev/stdin", p.c_str ()), 0); },
      all_bright },
  };
  for (const auto &c : cases)
    {
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      c.make (place.palette ());
      desk::Process writer;
      if (c.source == Source::fifo)
        desk::start_in_child (writer, [&] {
          int fd = open (place.palette ().c_str (), O_WRONLY);
          (void)!write (fd, palette.data (), palette.size ());
          pause ();
          return 0;
        });
      desk::ChildResult child = desk::run_in_child ([&] {
        int keep_open[2];
        if (c.source == Source::dev_stdin)
          {
            if (pipe (keep_open) != 0 || dup2 (keep_open[0], 0) != 0
                || write (keep_open[1], palette.data (), palette.size ())
                       != ssize_t (palette.size ()))
              return child_could_not_set_up;
          }
        cap_address_space (headroom);
        alarm (10);
        return read_palette_file (place.palette ().c_str ()) == c.expected ? 0 : 1;
      });
      writer.kill_now ();
      ASSERT_TRUE (WIFEXITED (child.status))
          << c.name << ": ended by signal " << WTERMSIG (child.status);
      ASSERT_NE (WEXITSTATUS (child.status), child_could_not_set_up) << c.name;
      EXPECT_EQ (WEXITSTATUS (child.status), 0) << c.name;
      EXPECT_EQ (child.output, "") << c.name;
    }
}

// A palette linked to something that is not a regular file is written into, as a rewrite in
// place does, and never replaced; a FIFO that nobody reads is passed over at once.
TEST (PaletteStore, SaveThroughALinkToAFifoWritesIntoItAndLeavesItInPlace)
{
  for (bool with_reader : { true, false })
    {
      SCOPED_TRACE (with_reader ? "a FIFO with a reader" : "a FIFO with no reader");
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      std::string fifo = place / "fifo";
      ASSERT_EQ (mkfifo (fifo.c_str (), 0644), 0);
      ASSERT_EQ (symlink (fifo.c_str (), place.palette ().c_str ()), 0);
      int reader = with_reader ? open (fifo.c_str (), O_RDONLY | O_NONBLOCK) : -1;
      desk::ChildResult child = desk::run_in_child ([&] {
        alarm (5);
        write_palette_file (place.palette ().c_str (), colours_of (bright));
        return 0;
      });
      ASSERT_TRUE (WIFEXITED (child.status)) << "ended by signal " << WTERMSIG (child.status);
      EXPECT_EQ (WEXITSTATUS (child.status), 0);
      EXPECT_EQ (child.output, "");
      struct stat st;
      ASSERT_EQ (lstat (fifo.c_str (), &st), 0);
      EXPECT_TRUE (S_ISFIFO (st.st_mode));
      if (with_reader)
        {
          std::string got (1000, '\0');
          ssize_t n = read (reader, got.data (), got.size ());
          got.resize (std::max<ssize_t> (n, 0));
          EXPECT_EQ (got, palette_bytes (bright));
          close (reader);
        }
      EXPECT_EQ (desk::list_directory (place.config ()),
                 std::vector<std::string>{ "HuevaneColours" });
      EXPECT_EQ (desk::list_directory (place.path),
                 (std::vector<std::string>{ ".config", "fifo" }));
    }
}

TEST (PaletteStore, SaveThroughALinkToACharacterDeviceLeavesTheDevice)
{
  Place place;
  g_mkdir (place.config ().c_str (), 0755);
  std::string device = place / "null";
  // The same device as /dev/null, made here so that nothing outside the test is at stake.
  if (mknod (device.c_str (), S_IFCHR | 0666, makedev (1, 3)) != 0)
    GTEST_SKIP () << "mknod needs root";
  ASSERT_EQ (symlink (device.c_str (), place.palette ().c_str ()), 0);
  struct stat before, st;
  ASSERT_EQ (lstat (device.c_str (), &before), 0);
  write_palette_file (place.palette ().c_str (), colours_of (bright));
  ASSERT_EQ (lstat (device.c_str (), &st), 0);
  EXPECT_TRUE (S_ISCHR (st.st_mode));
  EXPECT_EQ (st.st_rdev, makedev (1, 3));
  EXPECT_EQ (st.st_mode, before.st_mode);
  EXPECT_EQ (st.st_ino, before.st_ino);
  EXPECT_EQ (desk::list_directory (place.path), (std::vector<std::string>{ ".config", "null" }));
  EXPECT_EQ (desk::list_directory (place.config ()), std::vector<std::string>{ "HuevaneColours" });
}

// A second name, another owner, another group or an extended attribute stay with the palette
// after a save.
TEST (PaletteStore, SaveKeepsHardLinksOwnerGroupAndExtendedAttributes)
{
  const uid_t nobody = 65534;
  const struct
  {
    const char *name;
    bool hard_link;
    uid_t uid; // -1: the saving user
    gid_t gid; // -1: the saving user's group
    bool attribute;
  } cases[] = {
    { "a hard-linked palette", true, uid_t (-1), gid_t (-1), false },
    { "another user's palette", false, nobody, nobody, false },
    { "a palette of another group", false, uid_t (-1), nobody, false },
    { "a palette with an extended attribute", false, uid_t (-1), gid_t (-1), true },
  };
  const char attribute[] = "user.huevane.note";
  for (const auto &c : cases)
    {
      Place place;
      g_mkdir (place.config ().c_str (), 0755);
      desk::write_file (place.palette (), "1 2 3\n");
      chmod (place.palette ().c_str (), 0664);
      std::string other_name = place / "other-name";
      if (c.hard_link)
        {
          ASSERT_EQ (link (place.palette ().c_str (), other_name.c_str ()), 0);
        }
      if ((c.uid != uid_t (-1) || c.gid != gid_t (-1))
          && chown (place.palette ().c_str (), c.uid, c.gid) != 0)
        {
          // Only root gives a file away.
          EXPECT_NE (geteuid (), 0u) << c.name;
          continue;
        }
      if (c.attribute && setxattr (place.palette ().c_str (), attribute, "kept", 4, 0) != 0)
        {
          EXPECT_EQ (errno, ENOTSUP) << c.name;
          continue;
        }
      struct stat before, after;
      ASSERT_EQ (stat (place.palette ().c_str (), &before), 0);
      write_palette_file (place.palette ().c_str (), colours_of (bright));
      EXPECT_EQ (desk::file_bytes (place.palette ()), palette_bytes (bright)) << c.name;
      ASSERT_EQ (stat (place.palette ().c_str (), &after), 0);
      EXPECT_EQ (after.st_uid, before.st_uid) << c.name;
      EXPECT_EQ (after.st_gid, before.st_gid) << c.name;
      EXPECT_EQ (after.st_mode & 07777, 0664u) << c.name;
      if (c.hard_link)
        {
          EXPECT_EQ (desk::file_bytes (other_name), palette_bytes (bright)) << c.name;
          EXPECT_EQ (after.st_ino, before.st_ino) << c.name;
          EXPECT_EQ (after.st_nlink, 2u) << c.name;
        }
      if (c.attribute)
        {
          char value[16] = {};
          EXPECT_EQ (getxattr (place.palette ().c_str (), attribute, value, sizeof value), 4)
              << c.name;
          EXPECT_STREQ (value, "kept") << c.name;
        }
      EXPECT_EQ (desk::list_directory (place.config ()),
                 std::vector<std::string>{ "HuevaneColours" })
          << c.name;
    }
}

// A palette path just short of the system's limit, where a temporary file's full path would
// exceed it.
TEST (PaletteStore, SaveLandsOnAPathOfNearlyTheLongestLength)
{
  Place place;
  const std::string tail = "/.config/HuevaneColours";
  std::string long_dir = place.path;
  while (long_dir.size () + tail.size () < PATH_MAX - 1)
    {
      size_t room = PATH_MAX - 1 - tail.size () - long_dir.size () - 1;
      long_dir += "/" + std::string (std::min<size_t> (room, 200), 'h');
    }
  ASSERT_EQ (long_dir.size () + tail.size (), size_t (PATH_MAX - 1));
  ASSERT_EQ (g_mkdir_with_parents ((long_dir + "/.config").c_str (), 0755), 0);
  const std::string palette = long_dir + tail;
  for (int save = 0; save < 2; save++)
    {
      auto colour = [save] (int i) { return Rgb{ i, save, 3 }; };
      write_palette_file (palette.c_str (), colours_of (colour));
      EXPECT_EQ (desk::file_bytes (palette), palette_bytes (colour)) << "save " << save;
    }
  EXPECT_EQ (desk::list_directory (long_dir + "/.config"),
             std::vector<std::string>{ "HuevaneColours" });
}

// The clean-up at a save takes only what a killed save of this program left: a temporary name
// of the palette's, unlocked, a regular file of the user's holding part of a palette.
TEST (PaletteStore, SaveRemovesOnlyTheUnlockedTemporaryFilesOfKilledSaves)
{
  Place place;
  g_mkdir (place.config ().c_str (), 0755);
  desk::write_file (place.palette (), "1 2 3\n");
  const struct
  {
    const char *name;
    const char *bytes;
    bool removed;
  } files[] = {
    { ".HuevaneColours.Ab12Cd", "1 2 3\n4 5", true },
    { ".HuevaneColours.zzzzzz", "", true },
    { ".HuevaneColours.L0cked", "1 2 3\n", false },
    { ".HuevaneColours.backup", "# kept by hand\n1 2 3\n", false },
    { ".HuevaneColours.Ab12C", "1 2 3\n", false },
    { ".HuevaneColours.Ab12Cde", "1 2 3\n", false },
    { ".HuevaneColours.Ab-2Cd", "1 2 3\n", false },
    { "HuevaneColours.Ab12Cd", "1 2 3\n", false },
    { ".Other.Ab12Cd", "1 2 3\n", false },
  };
  for (const auto &f : files)
    desk::write_file (place.config () + "/" + f.name, f.bytes);
  // A save still running holds its temporary file locked.
  int held = open ((place.config () + "/.HuevaneColours.L0cked").c_str (), O_RDONLY);
  ASSERT_EQ (flock (held, LOCK_EX), 0);
  // A link of the right name is not followed, nor is its target removed.
  std::string outside = place / "outside";
  desk::write_file (outside, "1 2 3\n");
  ASSERT_EQ (symlink (outside.c_str (), (place.config () + "/.HuevaneColours.Sym1nk").c_str ()), 0);
  std::vector<std::string> expected = { "HuevaneColours", ".HuevaneColours.Sym1nk" };
  for (const auto &f : files)
    if (!f.removed)
      expected.push_back (f.name);
  std::sort (expected.begin (), expected.end ());

  write_palette_file (place.palette ().c_str (), colours_of (bright));
  close (held);
  EXPECT_EQ (desk::list_directory (place.config ()), expected);
  EXPECT_EQ (desk::file_bytes (place.palette ()), palette_bytes (bright));
  EXPECT_EQ (desk::file_bytes (outside), "1 2 3\n");
}

// Where the directory cannot be listed for the clean-up, the save still lands and keeps no
// descriptor open.
TEST (PaletteStore, SaveLeavesNoDescriptorOpenWhereTheDirectoryCannotBeListed)
{
  Place place;
  desk::write_file (place.palette (), "1 2 3\n");
  desk::ChildResult child = desk::run_in_child ([&] {
    if (!refuse_directory_streams ())
      return child_could_not_set_up;
    int before = open_descriptors ();
    for (int save = 0; save < 3; save++)
      write_palette_file (place.palette ().c_str (), colours_of (bright));
    int after = open_descriptors ();
    std::printf ("%d descriptors before, %d after\n", before, after);
    return after == before ? 0 : 1;
  });
  ASSERT_TRUE (WIFEXITED (child.status)) << "ended by signal " << WTERMSIG (child.status);
  ASSERT_NE (WEXITSTATUS (child.status), child_could_not_set_up);
  EXPECT_EQ (WEXITSTATUS (child.status), 0) << child.output;
  EXPECT_EQ (desk::file_bytes (place.palette ()), palette_bytes (bright));
}

// A FIFO that nobody writes to yet holds the read until a writer comes, as fopen does.
TEST (PaletteStore, LoadFromAFifoWaitsForItsWriter)
{
  Place place;
  g_mkdir (place.config ().c_str (), 0755);
  ASSERT_EQ (mkfifo (place.palette ().c_str (), 0600), 0);
  desk::Process reader;
  desk::start_in_child (reader, [&] {
    alarm (10);
    return read_palette_file (place.palette ().c_str ()) == bright_colours () ? 0 : 1;
  });
  g_usleep (300000);
  EXPECT_FALSE (reader.exited ()) << "the read did not wait for a writer";
  // Without blocking: a reader that gave up leaves nobody to meet.
  int writer = open (place.palette ().c_str (), O_WRONLY | O_NONBLOCK);
  ASSERT_GE (writer, 0);
  const std::string bytes = palette_bytes (bright);
  EXPECT_EQ (write (writer, bytes.data (), bytes.size ()), ssize_t (bytes.size ()));
  close (writer);
  ASSERT_TRUE (reader.wait_exit ());
  ASSERT_TRUE (WIFEXITED (reader.status)) << "ended by signal " << WTERMSIG (reader.status);
  EXPECT_EQ (WEXITSTATUS (reader.status), 0);
}
