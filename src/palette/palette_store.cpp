// The palette on a path: 24 colours read from and written to a file, whatever the file is.
#include "palette/palette_store.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "palette/palette_format.h"

namespace
{

// The longest file the writer produces: 24 lines of "255 255 255\n".
constexpr off_t longest_palette = swatch_count * 12;

constexpr char temporary_letters[]
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t temporary_suffix = 6;

// A file descriptor closed when it goes out of scope.
struct Fd
{
  int fd = -1;
  explicit Fd (int fd) : fd (fd) {}
  ~Fd ()
  {
    if (fd >= 0)
      close (fd);
  }
  Fd (const Fd &) = delete;
  Fd &operator= (const Fd &) = delete;
};

// Plain read(2), not stdio: fread would wait for a pipe to fill its whole buffer, even when
// the palette has long been complete.
void
read_palette (const char *path, PaletteReader &reader)
{
  // Opens as fopen (path, "r") does, so a FIFO with no writer waits for one.
  Fd file (open (path, O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0)
    return;
  char buf[4096];
  while (!reader.done ())
    {
      ssize_t n = read (file.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      reader.feed ({ buf, static_cast<size_t> (n) });
    }
  reader.finish ();
}

// Follows symbolic links so that a linked palette stays a link: the new file replaces the
// link's target. A dangling link names the file to create.
std::string
resolve_links (const char *path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; hops++)
    {
      g_autofree gchar *target = g_file_read_link (current.c_str (), nullptr);
      if (!target)
        break;
      if (g_path_is_absolute (target))
        current = target;
      else
        {
          g_autofree gchar *dir = g_path_get_dirname (current.c_str ());
          g_autofree gchar *joined = g_build_filename (dir, target, nullptr);
          current = joined;
        }
    }
  return current;
}

bool
write_all (int fd, const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size ())
    {
      ssize_t n = write (fd, bytes.data () + done, bytes.size () - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      done += static_cast<size_t> (n);
    }
  return true;
}

bool
is_temporary_name (const char *name, const std::string &prefix)
{
  size_t length = strlen (name);
  if (length != prefix.size () + temporary_suffix
      || strncmp (name, prefix.c_str (), prefix.size ()))
    return false;
  return strspn (name + prefix.size (), temporary_letters) == temporary_suffix;
}

// Only what a save writes: part of a palette, so that a file of the user's that happens to
// carry such a name is left alone.
bool
holds_palette_text (int fd, const struct stat &st)
{
  if (!S_ISREG (st.st_mode) || st.st_size > longest_palette)
    return false;
  char buf[longest_palette + 1];
  ssize_t n = pread (fd, buf, sizeof buf, 0);
  if (n < 0 || n > longest_palette)
    return false;
  for (ssize_t i = 0; i < n; i++)
    if (!g_ascii_isdigit (buf[i]) && buf[i] != ' ' && buf[i] != '\n')
      return false;
  return true;
}

// Removes the temporary files of earlier saves that were killed before their rename. A save
// holds a lock on its temporary file until the rename, so a file whose lock can be taken
// belongs to no running save.
void
remove_stale_temporaries (int dir_fd, const std::string &prefix)
{
  int listing = openat (dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0)
    return;
  // From here on the stream owns the descriptor; it is closed by hand only if none was made.
  DIR *dir = fdopendir (listing);
  if (!dir)
    {
      close (listing);
      return;
    }
  while (const dirent *entry = readdir (dir))
    {
      if (!is_temporary_name (entry->d_name, prefix))
        continue;
      Fd file (openat (dir_fd, entry->d_name,
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat st, now;
      if (file.fd >= 0 && fstat (file.fd, &st) == 0 && st.st_uid == geteuid ()
          && holds_palette_text (file.fd, st) && flock (file.fd, LOCK_EX | LOCK_NB) == 0
          && fstatat (dir_fd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0
          && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        unlinkat (dir_fd, entry->d_name, 0);
    }
  closedir (dir);
}

std::string
random_temporary_name (const std::string &prefix)
{
  std::string name = prefix;
  for (size_t i = 0; i < temporary_suffix; i++)
    name += temporary_letters[g_random_int_range (0, sizeof temporary_letters - 1)];
  return name;
}

// A new file in the directory, locked, and named only if unnamed is false; -1 if the directory
// takes no new file.
int
create_temporary (int dir_fd, const std::string &prefix, bool unnamed, std::string &name)
{
  name.clear ();
  if (unnamed)
    {
      int fd = openat (dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd >= 0)
        flock (fd, LOCK_EX);
      return fd;
    }
  for (int attempt = 0; attempt < 100; attempt++)
    {
      std::string candidate = random_temporary_name (prefix);
      int fd = openat (dir_fd, candidate.c_str (),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST)
        continue;
      if (fd < 0)
        return -1;
      // A clean-up may have taken the lock between the creation and ours, to remove the name.
      // Where the file system has no locks, the clean-up cannot take one either.
      bool held_by_clean_up = flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      struct stat st;
      if (!held_by_clean_up && fstat (fd, &st) == 0 && st.st_nlink > 0)
        {
          name = candidate;
          return fd;
        }
      close (fd);
    }
  return -1;
}

// Gives the unnamed file a name in the directory, so that it can be renamed over the palette.
bool
link_temporary (int fd, int dir_fd, const std::string &prefix, std::string &name)
{
  g_autofree gchar *proc_path = g_strdup_printf ("/proc/self/fd/%d", fd);
  bool linked = false;
  for (int attempt = 0; attempt < 100 && !linked; attempt++)
    {
      std::string candidate = random_temporary_name (prefix);
      linked = linkat (fd, "", dir_fd, candidate.c_str (), AT_EMPTY_PATH) == 0
               || linkat (AT_FDCWD, proc_path, dir_fd, candidate.c_str (), AT_SYMLINK_FOLLOW) == 0;
      if (linked)
        name = candidate;
      else if (errno != EEXIST)
        break;
    }
  return linked;
}

// Extended attributes, access control lists among them, stay with a file rewritten in place;
// false unless the new file carries every one of them.
bool
copy_extended_attributes (int from, int to)
{
  ssize_t size = flistxattr (from, nullptr, 0);
  if (size <= 0)
    return size == 0 || errno == ENOTSUP;
  std::string names (size, '\0');
  size = flistxattr (from, names.data (), names.size ());
  if (size < 0)
    return false;
  for (const char *name = names.data (); name < names.data () + size; name += strlen (name) + 1)
    {
      ssize_t length = fgetxattr (from, name, nullptr, 0);
      if (length < 0)
        return false;
      std::string value (length, '\0');
      length = fgetxattr (from, name, value.data (), value.size ());
      if (length < 0 || fsetxattr (to, name, value.data (), length, 0) != 0)
        return false;
    }
  return true;
}

// Gives the new file what the in-place rewrite keeps of the old: its group, extended
// attributes and permission bits. The group goes first, as a change of group clears the
// set-group-ID bit.
bool
keep_attributes (int fd, int old_fd, const struct stat &old)
{
  struct stat st;
  if (fstat (fd, &st) != 0)
    return false;
  if (st.st_gid != old.st_gid && fchown (fd, static_cast<uid_t> (-1), old.st_gid) != 0)
    return false;
  return copy_extended_attributes (old_fd, fd) && fchmod (fd, old.st_mode & 07777) == 0;
}

enum class Replaced
{
  yes,
  failed,     // the old palette stays as it was
  not_beside, // no temporary file can be made beside the palette, or it could not keep
              // what the old file has
};

// Writes the bytes to a temporary file beside the palette and renames it over the palette
// only after a complete write, so a full disk, a file-size limit or a kill mid-write leaves
// the old palette whole. The file has no name while it is written where the file system
// allows that, so that a kill then leaves nothing behind.
Replaced
replace_file (int dir_fd, const std::string &base, int old_fd, const struct stat *old,
              const std::string &bytes)
{
  const std::string prefix = "." + base + ".";
  for (bool unnamed : { true, false })
    {
      std::string name;
      Fd file (create_temporary (dir_fd, prefix, unnamed, name));
      if (file.fd < 0)
        {
          if (unnamed)
            continue;
          return Replaced::not_beside;
        }
      if (old && !keep_attributes (file.fd, old_fd, *old))
        {
          if (!name.empty ())
            unlinkat (dir_fd, name.c_str (), 0);
          return Replaced::not_beside;
        }
      if (!write_all (file.fd, bytes) || fsync (file.fd) != 0)
        {
          if (!name.empty ())
            unlinkat (dir_fd, name.c_str (), 0);
          return Replaced::failed;
        }
      if (unnamed && !link_temporary (file.fd, dir_fd, prefix, name))
        continue;
      // Where there was no palette, one made meanwhile by someone else is not replaced.
      int renamed
          = old ? renameat (dir_fd, name.c_str (), dir_fd, base.c_str ())
                : renameat2 (dir_fd, name.c_str (), dir_fd, base.c_str (), RENAME_NOREPLACE);
      if (renamed != 0 && !old && (errno == EINVAL || errno == ENOSYS))
        renamed = renameat (dir_fd, name.c_str (), dir_fd, base.c_str ());
      if (renamed != 0)
        {
          unlinkat (dir_fd, name.c_str (), 0);
          return Replaced::failed;
        }
      // The rename itself survives a power cut only once the directory is on the disk.
      fsync (dir_fd);
      return Replaced::yes;
    }
  return Replaced::not_beside;
}

// As fopen (path, "w") and fprintf would, except that a pipe which is full or has no reader
// is given up rather than waited for.
void
rewrite_in_place (int fd, const std::string &bytes)
{
  struct stat st;
  if (fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && ftruncate (fd, 0) != 0)
    return;
  write_all (fd, bytes);
}

// Replaces the file by a rename only where that keeps all an in-place rewrite keeps: the
// target is missing, or a regular file of the user's with no other name. Anything else (a
// device, a FIFO, a hard-linked file, someone else's file, a directory that takes no new
// file) is rewritten in place.
void
save_bytes (const char *path, const std::string &bytes)
{
  std::string target = resolve_links (path);
  g_autofree gchar *dir_path = g_path_get_dirname (target.c_str ());
  g_autofree gchar *base = g_path_get_basename (target.c_str ());
  Fd dir (open (dir_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0)
    remove_stale_temporaries (dir.fd, std::string (".") + base + ".");

  const int write_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Fd existing (open (target.c_str (), write_flags));
  bool missing = existing.fd < 0 && errno == ENOENT;
  struct stat old;
  bool replaceable
      = dir.fd >= 0
        && (missing
            || (existing.fd >= 0 && fstat (existing.fd, &old) == 0 && S_ISREG (old.st_mode)
                && old.st_nlink == 1 && old.st_uid == geteuid ()));
  Replaced replaced = Replaced::not_beside;
  if (replaceable)
    replaced = replace_file (dir.fd, base, existing.fd, missing ? nullptr : &old, bytes);
  if (replaced == Replaced::not_beside)
    {
      // Where the file could not be opened for writing, this open fails alike: read-only
      // files and FIFOs with no reader stay as they are.
      if (existing.fd < 0)
        existing.fd = open (path, write_flags | O_CREAT | O_TRUNC, 0666);
      if (existing.fd >= 0)
        rewrite_in_place (existing.fd, bytes);
    }
}

} // namespace

std::vector<Rgb>
read_palette_file (const char *path)
{
  PaletteReader reader;
  read_palette (path, reader);
  return reader.colours ();
}

void
write_palette_file (const char *path, const std::array<Rgb, swatch_count> &colours)
{
  // Past a file-size limit a write fails with EFBIG instead of the signal ending the program.
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction (SIGXFSZ, &ignore, &before);
  save_bytes (path, format_palette (colours));
  sigaction (SIGXFSZ, &before, nullptr);
}
