#include "tools/thrummel/SnapshotCommand.h"

#include "host/PluginModule.h"
#include "host/VstAbi.h"
#include "platform/headless/HeadlessWindow.h"
#include "tools/thrummel/OutputFile.h"
#include "tools/thrummel/ParameterLookup.h"
#include "tools/thrummel/ToolError.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <unistd.h>

namespace
{

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The editor's instance for the length of the snapshot, on the in-memory window system.
class EditorInstance
{
public:
    EditorInstance()
    {
        platform::setWindowSystem(&windows);
        effect = pluginMain(quietHost);
        if (effect == nullptr)
        {
            platform::setWindowSystem(nullptr);
            throw ToolError(ExitCode::kPlugin, "the plug-in made no instance");
        }
    }
    ~EditorInstance()
    {
        dispatch(effEditClose);
        dispatch(effClose);
        platform::setWindowSystem(nullptr);
    }
    EditorInstance(const EditorInstance&) = delete;
    EditorInstance& operator=(const EditorInstance&) = delete;

    VstIntPtr dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr, VstInt32 index = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }

    AEffect* effect = nullptr;
    platform::HeadlessWindowSystem windows;
};

std::string parameterName(EditorInstance& instance, int index)
{
    char name[256] = {};
    instance.dispatch(effGetParamName, 0, name, index);
    return std::string(name, strnlen(name, sizeof name));
}

// Where libpng's bytes go: the output's descriptor, whole writes only.
struct PngTarget
{
    int descriptor;
    int error = 0; // errno of the write that failed
};

void writeToDescriptor(png_structp png, png_bytep data, png_size_t length)
{
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    while (length > 0)
    {
        const ssize_t written = write(target->descriptor, data, length);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            target->error = written < 0 ? errno : EIO;
            png_error(png, "write failed");
        }
        data += written;
        length -= static_cast<png_size_t>(written);
    }
}

void flushNothing(png_structp)
{
}

// Encodes the picture into the target; false when libpng gives up or a write fails. The
// only function here with a setjmp: what a longjmp back to it could leave undefined lives
// with the caller.
bool encodePng(PngTarget& target, const std::vector<png_byte>& rgb, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Read after a longjmp out of libpng: volatile keeps it out of a register.
    volatile bool isWritten = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &target, writeToDescriptor, flushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
        {
            png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]));
        }
        png_write_end(png, nullptr);
        isWritten = true;
    }
    png_destroy_write_struct(&png, &info);
    return isWritten;
}

// Writes the picture through the output, which puts it in place only once it is complete.
void writePng(OutputFile& output, platform::HeadlessWindow& window)
{
    const int width = window.getWidth();
    const int height = window.getHeight();
    std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const platform::ColorRef color = window.pixel(x, y);
            png_byte* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = static_cast<png_byte>(color & 0xFF);
            out[1] = static_cast<png_byte>((color >> 8) & 0xFF);
            out[2] = static_cast<png_byte>((color >> 16) & 0xFF);
        }
    }
    output.open();
    PngTarget target{output.descriptor()};
    if (!encodePng(target, rgb, width, height))
    {
        throw ToolError(ExitCode::kOutput, "cannot write " + output.displayName() + ": " +
                                               (target.error != 0 ? std::strerror(target.error)
                                                                  : "the picture could not be encoded"));
    }
    output.commit();
}

} // namespace

int runSnapshot(const Options& options)
{
    // The output's place is checked before anything is drawn. Nothing is read from a file,
    // so there is no input to protect; only a PNG picture or an empty file is replaced.
    OutputFile output(options.outputPath, options.isNoClobber, std::nullopt, kPictureOutput);
    EditorInstance instance;

    // Every name is resolved before anything is set, so a bad one changes nothing.
    std::vector<int> indices;
    const int count = instance.effect->numParams;
    for (const ParameterSetting& setting : options.settings)
    {
        indices.push_back(findParameter(
            count, [&instance](int index) { return parameterName(instance, index); }, setting.name));
    }
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        instance.effect->setParameter(instance.effect, indices[i], options.settings[i].value);
    }

    // Any non-zero handle stands for the host's window: the headless system only keeps it.
    static int hostWindow;
    if (instance.dispatch(effEditOpen, 0, &hostWindow) == 0)
    {
        throw ToolError(ExitCode::kPlugin, "the editor did not open");
    }
    platform::HeadlessWindow* window = instance.windows.newestWindow();
    if (window == nullptr)
    {
        throw ToolError(ExitCode::kPlugin, "the editor made no window");
    }
    window->paint({0, 0, window->getWidth(), window->getHeight()});
    writePng(output, *window);
    // With the picture on standard output, the report goes to stderr.
    std::fprintf(output.isStdout() ? stderr : stdout, "wrote %s (%d x %d)\n", output.displayName().c_str(),
                 window->getWidth(), window->getHeight());
    return static_cast<int>(ExitCode::kSuccess);
}
