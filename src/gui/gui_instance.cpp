// Instance numbering through QLocalServer sockets named by process id in
// $XDG_RUNTIME_DIR/KavroWrite:Broadcast_1.1/ (or a private directory under /tmp). A socket that
// refuses connections belongs to an editor that is gone and is removed.
#include "gui/gui_instance.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include "gui/gui_internal.hpp"

namespace gui {
namespace {

// Null unless this editor is listening. The frame owns the object as its QObject parent, so
// instance_leave only drops the pointer and has to run while the frame still exists.
QLocalServer* server = nullptr;
QString own_path;

// An empty result means no usable directory; callers then act as if no other editor were running.
QString rendezvous_dir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime != nullptr && runtime[0] == '/'
                          ? std::string(runtime) + "/KavroWrite:Broadcast_1.1"
                          : "/tmp/KavroWrite:Broadcast_1.1-" + std::to_string(getuid());
    // The result is ignored because the directory usually exists already; the lstat below decides,
    // and since it does not follow links, a symlink is refused too.
    mkdir(dir.c_str(), 0700);
    struct stat st
    {
    };
    // Someone else's directory is never used: its sockets could impersonate editors.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    return QString::fromLocal8Bit(dir.c_str());
}

// What a frame answers, after acting on the message (only with high word 1).
std::uint16_t receive(std::uint32_t m)
{
    if (frame == nullptr)
        return 0;
    if ((m >> 16) == 1) {
        if ((m & 0xFFFF) == 1 && frame->instance == 0) {
            frame->instance = 1;  // a second editor starts: we are the first
            frame->set_caption();
        } else if ((m & 0xFFFF) == 2 && KavroBroadcast(0) == 0) {
            // The leaver closes its server before it sends this, so a count of 0 means we are
            // alone again; with others left, the number stays.
            frame->instance = 0;
            frame->set_caption();
        }
    }
    return static_cast<std::uint16_t>(frame->instance);
}

void on_connection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        socket->setParent(server);
        // The wait is bounded because a counting caller (m = 0) connects and hangs up without
        // sending anything.
        if (socket->bytesAvailable() < 4)
            socket->waitForReadyRead(250);
        if (socket->bytesAvailable() >= 4) {
            char bytes[4];
            socket->read(bytes, 4);
            std::uint16_t answer = qToBigEndian(receive(qFromBigEndian<std::uint32_t>(bytes)));
            socket->write(reinterpret_cast<const char*>(&answer), 2);
            socket->waitForBytesWritten(250);
        }
        socket->disconnectFromServer();
        socket->deleteLater();
    }
}

}  // namespace

std::uint32_t KavroBroadcast(std::uint32_t m)
{
    QString dir = rendezvous_dir();
    if (dir.isEmpty())
        return 0;
    std::uint32_t result = 0;
    // Sockets are listed only with QDir::System.
    for (const QString& name : QDir(dir).entryList(QDir::System | QDir::Files)) {
        QString path = dir + QLatin1Char('/') + name;
        // Connecting to ourselves would wait for an answer that only this blocked thread could
        // give.
        if (path == own_path)
            continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(250)) {
            // A timeout alone does not remove the file: a busy editor may just be slow.
            if (socket.error() == QLocalSocket::ConnectionRefusedError ||
                socket.error() == QLocalSocket::ServerNotFoundError)
                QFile::remove(path);
            continue;
        }
        if (m == 0) {
            ++result;
            continue;
        }
        std::uint32_t out = qToBigEndian(m);
        socket.write(reinterpret_cast<const char*>(&out), 4);
        socket.waitForBytesWritten(250);
        if (socket.bytesAvailable() < 2)
            socket.waitForReadyRead(250);
        if (socket.bytesAvailable() >= 2) {
            char bytes[2];
            socket.read(bytes, 2);
            // With peers numbered 1 and 2 the result is 2, so a joining editor becomes 3.
            result = std::max<std::uint32_t>(result, qFromBigEndian<std::uint16_t>(bytes));
        }
    }
    return result;
}

void instance_join(KFrame& f)
{
    QString dir = rendezvous_dir();
    if (dir.isEmpty())
        return;
    // Asked before we listen. A lone peer turns from 0 to 1 and answers 1, so we become 2; without
    // answers we stay 0.
    std::uint32_t n = KavroBroadcast(0x10001);
    f.instance = n != 0 ? static_cast<int>(n) + 1 : 0;
    f.set_caption();
    own_path = dir + QStringLiteral("/%1").arg(getpid());
    // A crashed editor with the same process id may have left its socket file, which would make
    // listen fail.
    QLocalServer::removeServer(own_path);
    server = new QLocalServer(&f);
    QObject::connect(server, &QLocalServer::newConnection, server, [] { guard(on_connection); });
    if (!server->listen(own_path)) {
        delete server;
        server = nullptr;
    }
}

void instance_leave()
{
    if (server == nullptr)
        return;
    // Closing comes first, so that peers counting in response to the message no longer find us.
    server->close();
    KavroBroadcast(0x10002);
    QFile::remove(own_path);
    server = nullptr;
}

}  // namespace gui
