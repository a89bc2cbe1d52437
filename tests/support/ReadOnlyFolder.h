#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a folder read-only for as long as it lives: its mode for an ordinary user, and the
// immutable flag as well for root, whom modes do not stop. holds says whether a probe file
// could then not be made (some file systems have no immutable flag).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderToProtect) : folder (folderToProtect)
    {
        const auto path = folder.getFullPathName();
        ::chmod (path.toRawUTF8(), 0555);

        if (::geteuid() == 0)
            immutable = setImmutable (true);

        const auto probe = folder.getChildFile (".probe");
        holds = !probe.create().wasOk();
        probe.deleteFile();
    }

    ~ReadOnlyFolder()
    {
        if (immutable)
            setImmutable (false);

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

    bool holds = false;

private:
    bool setImmutable (bool on) const
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

        if (fd < 0)
            return false;

        int flags = 0;
        auto done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;

        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }

        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;
};
