// EffectBaseExt's speaker-arrangement helpers: the records a host and an effect exchange to
// describe their channels, in blocks from malloc.
#include "host/EffectBaseExt.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

bool EffectBaseExt::allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels)
{
    if (!arrangement)
    {
        return false;
    }
    if (*arrangement)
    {
        std::free(*arrangement);
        *arrangement = nullptr;
    }
    if (channels < 0)
    {
        return false;
    }
    const std::size_t size = offsetof(VstSpeakerArrangement, speakers) +
                             sizeof(VstSpeakerProperties) * static_cast<std::size_t>(channels);
    void* block = std::calloc(1, size);
    if (!block)
    {
        return false;
    }
    auto* created = static_cast<VstSpeakerArrangement*>(block);
    created->numChannels = channels;
    *arrangement = created;
    return true;
}

bool EffectBaseExt::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (arrangement && *arrangement)
    {
        std::free(*arrangement);
        *arrangement = nullptr;
    }
    return true;
}

bool EffectBaseExt::copySpeaker(VstSpeakerProperties* to, const VstSpeakerProperties* from)
{
    if (!to || !from)
    {
        return false;
    }
    // The name is copied as text, bounded by the field: a source name without its
    // terminating zero is cut rather than read past its end.
    std::strncpy(to->name, from->name, sizeof(to->name) - 1);
    to->name[sizeof(to->name) - 1] = 0;
    to->type = from->type;
    to->azimuth = from->azimuth;
    to->elevation = from->elevation;
    to->radius = from->radius;
    to->reserved = from->reserved;
    std::memcpy(to->future, from->future, sizeof(to->future));
    return true;
}

bool EffectBaseExt::matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from)
{
    if (!from)
    {
        return false;
    }
    if (!deallocateArrangement(to) || !allocateArrangement(to, from->numChannels))
    {
        return false;
    }
    (*to)->type = from->type;
    for (VstInt32 i = 0; i < from->numChannels; ++i)
    {
        if (!copySpeaker(&(*to)->speakers[i], &from->speakers[i]))
        {
            return false;
        }
    }
    return true;
}
