#include "AtomicFiles.h"

namespace marivolute
{
namespace
{
// The stream does not report a short write of its last buffer (a full disk,
// a file-size limit), so the size on disk is checked before the temporary
// file may replace the target.
template <typename WriteBody>
bool writeThroughTemporary (const juce::File& target, juce::int64 expectedSize, WriteBody&& body,
                            const std::function<bool (const juce::File&)>& accept = {})
{
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 32768);
        if (! out.openedOk())
            return false;

        if (! body (out))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != expectedSize)
        return false;

    if (accept && ! accept (temp.getFile()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

bool writeBytesFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, (juce::int64) numBytes,
                                  [&] (juce::FileOutputStream& out) { return numBytes == 0 || out.write (data, numBytes); });
}

bool writeBytesFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return writeBytesFileAtomically (target, bytes.getData(), bytes.getSize());
}

bool copyFileAtomically (const juce::File& source, const juce::File& target,
                         const std::function<bool (const juce::File&)>& acceptCopy)
{
    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();
    return writeThroughTemporary (target, size, [&] (juce::FileOutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == size;
    }, acceptCopy);
}
} // namespace marivolute
