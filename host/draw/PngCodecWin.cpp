/*
 * Encodes images as PNG and decodes PNG files through WIC. EncodePNG converts the pixels to
 * straight alpha, lets WIC build the whole file in a memory stream, then passes the finished bytes
 * to the caller's callback; WritePNG collects those bytes and puts them on disk. ReadPNG goes the
 * other way and has WIC convert to premultiplied pixels. Encoding reports failures by exception,
 * while ReadPNG returns an empty image. EncodePNG and ReadPNG both declare their COM scope before
 * the interface holders, so that the holders release first.
 */
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/WideText.h"
#include "host/draw/Renderer.h"

// PNG files are the Windows Imaging Component's: its encoder writes into a stream in memory, and
// its decoder reads a file into premultiplied pixels.
namespace host {
namespace {

// Holds one reference to a COM object and releases it.
template <class T>
class Held {
public:
    Held() = default;
    // Nothing here adds a reference, so a copy would release the same one twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object) object->Release();
    }
    // For calls that hand back a new reference. It overwrites the pointer without releasing an
    // earlier object, so use it once per holder.
    T** Out() noexcept { return &object; }
    T* operator->() const noexcept { return object; }
    T* Get() const noexcept { return object; }

private:
    T* object = nullptr;
};

// COM for the calls of one encoding or decoding, in whatever apartment the thread has.
class ComScope {
public:
    ComScope() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE: the thread has COM already, in the other model; WIC serves both.
        owned = SUCCEEDED(result);
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (owned) CoUninitialize();
    }

private:
    bool owned = false;
};

// Turns a failed HRESULT into an exception: bad_alloc for lack of memory, otherwise a
// runtime_error naming the step and the code, such as 0x80004005 for E_FAIL.
void Check(HRESULT result, const char* what) {
    if (SUCCEEDED(result)) return;
    if (result == E_OUTOFMEMORY) throw std::bad_alloc();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string("cannot encode the PNG: ") + what + " failed (" + code +
                             ")");
}

// The signs are tested before the cast to size_t, where a negative width would turn into a huge
// number. Surplus pixels are accepted.
bool Encodable(const Image& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height;
}

// The encoder's input: PNG keeps colours unpremultiplied.
std::vector<std::uint32_t> Straight(const Image& image) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        const std::uint32_t a = p >> 24;
        // Fully clear pixels become 0, which also keeps a zero alpha out of the division below;
        // opaque ones are the same in both forms.
        if (a == 0 || a == 255) {
            pixels[i] = a == 0 ? 0 : p;
            continue;
        }
        const auto channel = [&](int shift) {
            const std::uint32_t c = (p >> shift) & 0xFF;
            // Adding a / 2 rounds to the nearest value: c = 64 with a = 128 gives (16320 + 64) /
            // 128 = 128. The cap keeps a channel larger than its alpha from spilling into its
            // neighbour.
            return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) << shift;
        };
        pixels[i] = (a << 24) | channel(16) | channel(8) | channel(0);
    }
    return pixels;
}

}  // namespace

bool EncodePNG(const Image& image,
               const std::function<bool(const unsigned char*, std::size_t)>& write) {
    if (!Encodable(image)) throw std::runtime_error("cannot encode an empty image");
    std::vector<std::uint32_t> pixels = Straight(image);

    const ComScope com;
    Held<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())),
          "making the imaging factory");
    Held<IStream> stream;
    // TRUE makes the stream own its memory block and free it on the last release, so the handle
    // fetched below must not be freed here.
    Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), "making the stream");
    Held<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()),
          "making the encoder");
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the encoder");
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> options;
    Check(encoder->CreateNewFrame(frame.Out(), options.Out()), "making the frame");
    Check(frame->Initialize(options.Get()), "starting the frame");
    Check(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height)),
          "sizing the frame");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    Check(frame->SetPixelFormat(&format), "choosing the pixel format");
    // SetPixelFormat writes back the format the encoder settled on, which can differ from the one
    // asked for. The buffer is laid out as BGRA, so another format would misread it.
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) Check(E_FAIL, "choosing 32-bit BGRA");
    const UINT stride = static_cast<UINT>(image.width) * 4;
    Check(frame->WritePixels(static_cast<UINT>(image.height), stride,
                             stride * static_cast<UINT>(image.height),
                             reinterpret_cast<BYTE*>(pixels.data())),
          "writing the pixels");
    // The frame must be committed before the encoder; the stream holds a complete file only after
    // both.
    Check(frame->Commit(), "finishing the frame");
    Check(encoder->Commit(), "finishing the file");

    // The length comes from the stream because the global memory block behind it can be larger
    // than what was written.
    STATSTG about{};
    Check(stream->Stat(&about, STATFLAG_NONAME), "sizing the stream");
    HGLOBAL memory = nullptr;
    Check(GetHGlobalFromStream(stream.Get(), &memory), "reading the stream");
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(memory));
    if (!bytes) Check(E_OUTOFMEMORY, "reading the stream");
    const std::size_t size = static_cast<std::size_t>(about.cbSize.QuadPart);
    // Handed over in pieces, as a streaming encoder would.
    constexpr std::size_t kPiece = 64 * 1024;
    bool going = true;
    // The last piece is whatever remains: 150,000 bytes go out as 65,536, 65,536 and 18,928. A
    // false return from write ends the loop and becomes the result.
    for (std::size_t at = 0; going && at < size; at += kPiece) {
        going = write(bytes + at, std::min(kPiece, size - at));
    }
    GlobalUnlock(memory);
    return going;
}

void WritePNG(const Image& image, const std::string& path) {
    if (!Encodable(image)) throw std::runtime_error("cannot write an empty image to " + path);
    std::string bytes;
    // The PNG is complete in memory before the file is opened, so a failed encoding leaves an
    // existing file untouched. The callback never stops the encoder, so the result needs no test.
    EncodePNG(image, [&](const unsigned char* data, std::size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    FILE* file = _wfopen(host::WideFromUTF8(path).c_str(), L"wb");
    if (!file) throw std::runtime_error("cannot write " + path + ": cannot open it");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what stdio still buffers, so a full disk may show only here. The file is
    // closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw std::runtime_error("cannot write " + path);
}

Image ReadPNG(const std::string& path) {
    const ComScope com;
    Held<IWICImagingFactory> factory;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
    Held<IWICBitmapSource> converted;
    UINT width = 0, height = 0;
    // The chain stops at the first failure, so each step can rely on the object the step before it
    // made.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))) ||
        FAILED(factory->CreateDecoderFromFilename(host::WideFromUTF8(path).c_str(), nullptr,
                                                  GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(
            WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Out())) ||
        FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0) {
        return {};
    }
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // The null rectangle asks for the whole picture, in packed rows of four bytes a pixel. On
    // failure the partly filled image is dropped for an empty one.
    if (FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                     reinterpret_cast<BYTE*>(image.pixels.data())))) {
        return {};
    }
    return image;
}

}  // namespace host
