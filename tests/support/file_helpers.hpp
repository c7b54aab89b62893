// Test support for the file tests: scratch directories removed afterwards, whole-file reads and
// writes of raw bytes, and running the real binary as a child process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A fresh directory under TMPDIR, removed with everything in it (permissions restored first).
class ScratchDir
{
   public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const;  // entries, sorted, "." and ".." left out

   private:
    std::string path_;
};

void write_bytes(const std::string& file, const std::string& bytes);
std::string read_bytes(const std::string& file);  // "" when the file cannot be read
bool running_as_root();

// A tmpfs mounted over an existing directory for the life of the object (root only), for file
// systems that are full or read-only. ok() tells whether the mount worked; why() says why not.
class TmpfsMount
{
   public:
    TmpfsMount(const std::string& dir, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool remount_read_only();

   private:
    std::string dir_;
    bool mounted_ = false;
    std::string why_;
};

// A child process running the editor binary ($KAVRO_BIN) in batch mode with a pipe on its
// standard input and its standard error collected into a file.
struct Child
{
    pid_t pid = -1;
    int input = -1;           // write end of the child's standard input
    std::string stderr_file;  // where its messages go
};
Child start_child(const std::vector<std::string>& args,
                  const std::string& workdir,
                  const std::vector<std::string>& env_unset = {});
void send_input(Child& child, const std::string& bytes);
int finish_child(Child& child);  // closes its input, waits; the exit status (-1 on a signal)
// Waits until the child's stderr holds text (or the timeout in ms passes); the stderr so far.
std::string wait_for_message(const Child& child, const std::string& text, int timeout_ms = 10000);
