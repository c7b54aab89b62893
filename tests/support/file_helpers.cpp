// Scratch directories, raw file contents and child editor processes for the file tests.
#include "file_helpers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// Gives file tests real directories, mounts and child processes to work on, and keeps failures as
// state: an empty path_, a why_ text, or a Child whose pid is -1. A child's life runs from
// start_child, through send_input and wait_for_message as needed, to finish_child, which closes
// the pipe and reaps the process. Its messages go to a file rather than a pipe, so
// wait_for_message can reread them from the start. That file lies in workdir, which therefore has
// to outlive the child.
ScratchDir::ScratchDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/kavro-files.XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr)
        path_ = buf.data();
}

ScratchDir::~ScratchDir()
{
    if (path_.empty())
        return;
    // Errors go to ec because a destructor must not throw. Links are skipped since the permission
    // change would follow them to a target that may lie outside the tree.
    std::error_code ec;
    // Directories made read-only by a test must be writable again before they can be emptied.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::names() const
{
    std::vector<std::string> found;
    if (DIR* dir = opendir(path_.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                found.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void write_bytes(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool running_as_root()
{
    return geteuid() == 0;
}

TmpfsMount::TmpfsMount(const std::string& dir, const std::string& options) : dir_(dir)
{
    if (!running_as_root()) {
        why_ = "mounting a tmpfs needs root";
        return;
    }
    if (mount("kavro-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("mount of a tmpfs failed: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH detaches the mount even while a file or working directory on it is still in use.
    if (mounted_)
        umount2(dir_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remount_read_only()
{
    return mounted_ && mount("kavro-test", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "") == 0;
}

Child start_child(const std::vector<std::string>& args,
                  const std::string& workdir,
                  const std::vector<std::string>& env_unset)
{
    Child child;
    const char* bin = std::getenv("KAVRO_BIN");
    if (bin == nullptr)
        return child;
    child.stderr_file = workdir + "/stderr." + std::to_string(std::rand());
    int pipefd[2];
    if (pipe(pipefd) == -1)
        return child;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[0], 0);
        close(pipefd[0]);
        // The child drops its copy of the write end too; while it held one, its standard input
        // would never reach end of file.
        close(pipefd[1]);
        int err = open(child.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        // The message file is opened before this, so a relative workdir still names the same
        // place; a relative KAVRO_BIN, though, is resolved from workdir by execv.
        if (chdir(workdir.c_str()) != 0)
            _exit(126);
        for (const std::string& name : env_unset) unsetenv(name.c_str());
        // Set after the unset loop, so HOME and XDG_CONFIG_HOME hold even if env_unset names them.
        setenv("HOME", workdir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (workdir + "/.config").c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(bin));
        argv.push_back(const_cast<char*>("--batch"));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(bin, argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
        // would run and flush a second time.
        _exit(127);
    }
    close(pipefd[0]);
    child.pid = pid;
    child.input = pipefd[1];
    return child;
}

void send_input(Child& child, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A pipe may take only part of the data: if 4 of 10 bytes go, the next write offers the
        // other 6.
        ssize_t n = write(child.input, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

int finish_child(Child& child)
{
    if (child.input != -1) {
        close(child.input);
        child.input = -1;
    }
    // With a pid of -1, waitpid would wait for any child and kill would signal every process it
    // may, so such a Child stops here.
    if (child.pid <= 0)
        return -1;
    int status = 0;
    // A child that does not end within a minute is stopped, so that a hang fails the test.
    for (int waited = 0; waited < 600; ++waited) {
        pid_t got = waitpid(child.pid, &status, WNOHANG);
        if (got == child.pid) {
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // 600 rounds of 100 ms make up the minute.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    return -1;
}

std::string wait_for_message(const Child& child, const std::string& text, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
        seen = read_bytes(child.stderr_file);
        if (seen.find(text) != std::string::npos)
            return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After a timeout the text may be absent from the result, so the caller has to look for it.
    return seen;
}
