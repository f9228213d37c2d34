#pragma once

#include "DvnEnvelope.h"
#include "ExchangeHost.h"
#include "../DSP/EngineInternals.h"
#include <functional>

/** Import of signed engine files: the envelope must verify against the
    build's key table and the payload must match the schema before anything
    is created; every value read is clamped. Message thread only. */
namespace marivolute
{
struct DvnImportResult
{
    bool ok = false;
    juce::String message;
    juce::String name; // the imported engine's or preset's name
    juce::String type; // "engine" or "preset" when known
    /** An engine record stayed saved in the library although the import
        failed (its defaults could not be saved): the art it names must stay. */
    bool enginePersisted = false;

    static DvnImportResult failure (const juce::String& message)
    {
        DvnImportResult r;
        r.message = message;
        return r;
    }
};

struct VerifiedDvnFile
{
    DvnEnvelope envelope;
    juce::var payload;
};

/** Any signed file: bundles (by their first bytes, a ZIP signature, or by
    their name when the content is neither) go to the bundle importer, the
    rest to the envelope importer. */
DvnImportResult importDvnFile (ExchangeHost& host, const juce::File& file);

/** Reads, verifies and schema-checks one envelope file; expectedType empty
    accepts "engine" and "preset". */
DvnImportResult readVerifiedDvnFile (const juce::File& file, const juce::String& expectedType, VerifiedDvnFile& out);

DvnImportResult importEnginePayload (ExchangeHost& host, const juce::File& file);
DvnImportResult importPresetPayload (ExchangeHost& host, const juce::File& file);

/** Registry core whose id matches (ASCII letters case-insensitive). */
bool findCoreIdByName (const juce::String& text, uint8_t& coreIndex);

/** Imported tuning, read as engine documents read theirs: non-finite values
    are refused and field 89 mirrors field 90. */
void tuningFromJson (const juce::var& object, EngineInternals& tuning);

/** The first bytes of a file say what it is. */
enum class SignedFileKind { envelope, bundle, unknown };
SignedFileKind detectSignedFileKind (const juce::File& file);

constexpr int maxUserEngines = 64;
} // namespace marivolute
