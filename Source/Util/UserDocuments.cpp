/*
 * Turns the outcome of a bounded platform read into text or a reason in words, and logs such
 * reasons without repeats. The two functions share no state.
 */
#include "UserDocuments.h"

#include "../Platform/Platform.h"

#include <mutex>
#include <set>

namespace marivolute::userdocs
{
TextRead readText (const juce::File& file, juce::int64 maxBytes)
{
    using Status = platform::BoundedFileRead::Status;
    const auto read = platform::readRegularFile (file, maxBytes);

    TextRead result;
    switch (read.status)
    {
        case Status::ok:
            // An empty file leaves problem empty too, so it counts as read. The cast needs
            // maxBytes to fit an int.
            result.text = juce::String::createStringFromData (read.bytes.getData(), (int) read.bytes.getSize());
            break;
        case Status::missing:    result.problem = "missing"; break;
        case Status::notRegular: result.problem = "not a regular file"; break;
        case Status::tooLarge:
            // The size is part of the reason, so a file still too large after changing size counts
            // as a new reason when logged.
            result.problem = juce::String (read.size) + " bytes, more than the " + juce::String (maxBytes) + " a document may hold";
            break;
        case Status::unreadable: result.problem = "could not be read"; break;
    }
    return result;
}

void logSkippedOnce (const juce::String& reader, const juce::File& file, const juce::String& reason)
{
    static std::mutex lock;
    static std::set<juce::String> logged;

    const auto path = file.getFullPathName();
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The set is never emptied, so a file mended and damaged again the same way stays silent.
        if (! logged.insert (path + "\n" + reason).second)
            return;
    }
    // Written after the lock is released, so a slow logger holds up no other thread's check.
    juce::Logger::writeToLog (reader + ": " + path + " -> skipped (" + reason + ")");
}
} // namespace marivolute::userdocs
