/*
 * Turns result codes from display-layer calls into readable text by a linear search of a fixed
 * table, and checks a call's result. Zero passes silently; any other value is logged with the
 * caller's file and line, a label, the object's address, the method name and the table's text for
 * that code.
 */
#include "functional/render/DirectDrawResults.h"

#include "functional/framework/Log.h"

#include <iterator>

namespace {

// One table row: a result code and the text logged for it.
struct ResultText {
    // Written as unsigned hexadecimal and cast, so rows compare equal to the signed results
    // callers pass.
    int32_t code;
    const char* text;
};

// Searched in this order.
const ResultText resultTexts[] = {
    {int32_t(0x88760005), "DDERR_ALREADYINITIALIZED: This object is already initialized."},
    {int32_t(0x8876023E), "DDERR_BLTFASTCANTCLIP: A clipper is attached to the source surface of a fast blit."},
    {int32_t(0x8876000A), "DDERR_CANNOTATTACHSURFACE: This surface cannot be attached to the requested surface."},
    {int32_t(0x88760014), "DDERR_CANNOTDETACHSURFACE: This surface cannot be detached from the requested surface."},
    {int32_t(0x88760249), "DDERR_CANTCREATEDC: No device context can be created for this surface."},
    {int32_t(0x88760247), "DDERR_CANTDUPLICATE: Primary and 3D surfaces, or surfaces that are implicitly created, cannot be duplicated."},
    {int32_t(0x887601B3), "DDERR_CANTLOCKSURFACE: Access to this surface is refused because no memory can be locked for it."},
    {int32_t(0x88760280), "DDERR_CANTPAGELOCK: The surface could not be page-locked."},
    {int32_t(0x88760294), "DDERR_CANTPAGEUNLOCK: The surface could not be page-unlocked."},
    {int32_t(0x88760237), "DDERR_CLIPPERISUSINGHWND: A clip list cannot be set on a clipper that is bound to a window."},
    {int32_t(0x88760190), "DDERR_COLORKEYNOTSET: No source colour key is set for this operation."},
    {int32_t(0x88760028), "DDERR_CURRENTLYNOTAVAIL: No support is currently available."},
    {int32_t(0x8876021E), "DDERR_DDSCAPSCOMPLEXREQUIRED: The surface needs to be created as a complex surface."},
    {int32_t(0x8876026C), "DDERR_DCALREADYCREATED: A device context has already been handed out for this surface."},
    {int32_t(0x887602BB), "DDERR_DEVICEDOESNTOWNSURFACE: Surfaces created by one device cannot be used by another."},
    {int32_t(0x88760232), "DDERR_DIRECTDRAWALREADYCREATED: A video object already exists for this device."},
    {int32_t(0x88760037), "DDERR_EXCEPTION: An exception was met while performing the requested operation."},
    {int32_t(0x88760245), "DDERR_EXCLUSIVEMODEALREADYSET: Another application already holds exclusive mode."},
    {int32_t(0x887602B3), "DDERR_EXPIRED: The data has expired and is no longer valid."},
    {int32_t(0x80004005), "DDERR_GENERIC: There is an undefined error condition."},
    {int32_t(0x8876005A), "DDERR_HEIGHTALIGN: The height of the rectangle is not a multiple of the required alignment."},
    {int32_t(0x8876023B), "DDERR_HWNDALREADYSET: The cooperative level window cannot be changed while surfaces or palettes exist."},
    {int32_t(0x8876023A), "DDERR_HWNDSUBCLASSED: The window has been subclassed, which prevents restoring its state."},
    {int32_t(0x8876024C), "DDERR_IMPLICITLYCREATED: The surface cannot be restored because it was created implicitly."},
    {int32_t(0x8876005F), "DDERR_INCOMPATIBLEPRIMARY: The primary surface does not match the existing primary surface."},
    {int32_t(0x88760064), "DDERR_INVALIDCAPS: The capabilities passed are invalid."},
    {int32_t(0x8876006E), "DDERR_INVALIDCLIPLIST: The clip list is not supported."},
    {int32_t(0x88760231), "DDERR_INVALIDDIRECTDRAWGUID: The device identifier is not a known device."},
    {int32_t(0x88760078), "DDERR_INVALIDMODE: The display mode is not supported."},
    {int32_t(0x88760082), "DDERR_INVALIDOBJECT: The object pointer is invalid."},
    {int32_t(0x80070057), "DDERR_INVALIDPARAMS: One or more of the parameters are invalid."},
    {int32_t(0x88760091), "DDERR_INVALIDPIXELFORMAT: The pixel format is invalid."},
    {int32_t(0x88760243), "DDERR_INVALIDPOSITION: The overlay position is invalid."},
    {int32_t(0x88760096), "DDERR_INVALIDRECT: The rectangle is invalid."},
    {int32_t(0x88760209), "DDERR_INVALIDSTREAM: The stream does not hold valid data."},
    {int32_t(0x88760250), "DDERR_INVALIDSURFACETYPE: The surface is of the wrong type for this operation."},
    {int32_t(0x887600A0), "DDERR_LOCKEDSURFACES: The operation cannot be carried out while surfaces are locked."},
    {int32_t(0x887602B2), "DDERR_MOREDATA: There is more data than the buffer can hold."},
    {int32_t(0x887602B5), "DDERR_NEWMODE: The display mode has changed since the data was gathered."},
    {int32_t(0x887600AA), "DDERR_NO3D: There is no 3D hardware present."},
    {int32_t(0x887600B4), "DDERR_NOALPHAHW: There is no alpha acceleration hardware present."},
    {int32_t(0x8876023F), "DDERR_NOBLTHW: There is no blitter hardware present."},
    {int32_t(0x887600CD), "DDERR_NOCLIPLIST: No clip list is available."},
    {int32_t(0x88760238), "DDERR_NOCLIPPERATTACHED: No clipper is attached to the surface."},
    {int32_t(0x887600D2), "DDERR_NOCOLORCONVHW: There is no colour conversion hardware present."},
    {int32_t(0x887600D7), "DDERR_NOCOLORKEY: The surface has no colour key."},
    {int32_t(0x887600DC), "DDERR_NOCOLORKEYHW: There is no hardware support for the destination colour key."},
    {int32_t(0x887600D4), "DDERR_NOCOOPERATIVELEVELSET: No cooperative level has been set."},
    {int32_t(0x8876024A), "DDERR_NODC: No device context was ever created for this surface."},
    {int32_t(0x88760240), "DDERR_NODDROPSHW: There is no raster operation hardware present."},
    {int32_t(0x88760233), "DDERR_NODIRECTDRAWHW: The hardware-only video object cannot be created without hardware."},
    {int32_t(0x887600DE), "DDERR_NODIRECTDRAWSUPPORT: The display driver does not support this layer."},
    {int32_t(0x887602B9), "DDERR_NODRIVERSUPPORT: The driver does not support this operation."},
    {int32_t(0x88760235), "DDERR_NOEMULATION: Software emulation is not available."},
    {int32_t(0x887600E1), "DDERR_NOEXCLUSIVEMODE: The operation needs exclusive mode."},
    {int32_t(0x887600E6), "DDERR_NOFLIPHW: Flipping visible surfaces is not supported."},
    {int32_t(0x8876025A), "DDERR_NOFOCUSWINDOW: There is no focus window for this operation."},
    {int32_t(0x887600F0), "DDERR_NOGDI: There is no system drawing interface present."},
    {int32_t(0x88760239), "DDERR_NOHWND: No window has been set for the clipper or the cooperative level."},
    {int32_t(0x8876024F), "DDERR_NOMIPMAPHW: There is no mipmap texture hardware present."},
    {int32_t(0x887600FA), "DDERR_NOMIRRORHW: There is no mirroring hardware present."},
    {int32_t(0x887602B8), "DDERR_NOMONITORINFORMATION: No information about the monitor is available."},
    {int32_t(0x88760276), "DDERR_NONONLOCALVIDMEM: There is no non-local video memory for this surface."},
    {int32_t(0x88760258), "DDERR_NOOPTIMIZEHW: The device does not support optimized surfaces."},
    {int32_t(0x88760242), "DDERR_NOOVERLAYDEST: No overlay destination has been set."},
    {int32_t(0x88760104), "DDERR_NOOVERLAYHW: There is no overlay hardware present."},
    {int32_t(0x8876023C), "DDERR_NOPALETTEATTACHED: No palette is attached to the surface."},
    {int32_t(0x8876023D), "DDERR_NOPALETTEHW: There is no hardware support for 16- or 256-colour palettes."},
    {int32_t(0x88760118), "DDERR_NORASTEROPHW: There is no raster operation hardware present."},
    {int32_t(0x88760122), "DDERR_NOROTATIONHW: There is no rotation hardware present."},
    {int32_t(0x887600B5), "DDERR_NOSTEREOHARDWARE: There is no stereo hardware present."},
    {int32_t(0x88760136), "DDERR_NOSTRETCHHW: There is no hardware support for stretching."},
    {int32_t(0x887600B6), "DDERR_NOSURFACELEFT: There is no hardware left for this surface."},
    {int32_t(0x8876013C), "DDERR_NOT4BITCOLOR: The surface does not use a 4-bit palette."},
    {int32_t(0x8876013D), "DDERR_NOT4BITCOLORINDEX: The surface does not use a 4-bit colour index palette."},
    {int32_t(0x88760140), "DDERR_NOT8BITCOLOR: The surface does not use an 8-bit palette."},
    {int32_t(0x88760244), "DDERR_NOTAOVERLAYSURFACE: The surface is not an overlay surface."},
    {int32_t(0x8876014A), "DDERR_NOTEXTUREHW: There is no texture mapping hardware present."},
    {int32_t(0x88760246), "DDERR_NOTFLIPPABLE: The surface cannot be flipped."},
    {int32_t(0x887600FF), "DDERR_NOTFOUND: The requested item was not found."},
    {int32_t(0x800401F0), "DDERR_NOTINITIALIZED: The object was used before it was initialized."},
    {int32_t(0x88760259), "DDERR_NOTLOADED: The surface is an optimized surface that has not been loaded."},
    {int32_t(0x88760248), "DDERR_NOTLOCKED: The surface is not locked."},
    {int32_t(0x887602A8), "DDERR_NOTPAGELOCKED: The surface was not page-locked."},
    {int32_t(0x8876024D), "DDERR_NOTPALETTIZED: The surface is not palette-based."},
    {int32_t(0x8876014F), "DDERR_NOVSYNCHW: There is no hardware support for vertical blank operations."},
    {int32_t(0x88760154), "DDERR_NOZBUFFERHW: There is no depth buffer hardware present."},
    {int32_t(0x8876015E), "DDERR_NOZOVERLAYHW: There is no hardware support for overlay depth ordering."},
    {int32_t(0x88760168), "DDERR_OUTOFCAPS: The hardware needed has already been allocated."},
    {int32_t(0x8007000E), "DDERR_OUTOFMEMORY: There is not enough memory for the operation."},
    {int32_t(0x8876017C), "DDERR_OUTOFVIDEOMEMORY: There is not enough video memory for the operation."},
    {int32_t(0x8876010E), "DDERR_OVERLAPPINGRECTS: The source and destination rectangles overlap on the same surface."},
    {int32_t(0x8876017E), "DDERR_OVERLAYCANTCLIP: The hardware cannot clip overlays."},
    {int32_t(0x88760180), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE: Only one colour key can be active on an overlay."},
    {int32_t(0x88760241), "DDERR_OVERLAYNOTVISIBLE: The overlay is not visible."},
    {int32_t(0x88760183), "DDERR_PALETTEBUSY: The palette is locked by another thread."},
    {int32_t(0x88760234), "DDERR_PRIMARYSURFACEALREADYEXISTS: A primary surface already exists."},
    {int32_t(0x88760236), "DDERR_REGIONTOOSMALL: The region passed is too small."},
    {int32_t(0x8876019A), "DDERR_SURFACEALREADYATTACHED: The surface is already attached."},
    {int32_t(0x887601A4), "DDERR_SURFACEALREADYDEPENDENT: The surface already depends on another surface."},
    {int32_t(0x887601AE), "DDERR_SURFACEBUSY: The surface is locked by another thread."},
    {int32_t(0x887601B8), "DDERR_SURFACEISOBSCURED: The surface is obscured."},
    {int32_t(0x887601C2), "DDERR_SURFACELOST: The surface memory has been lost and must be restored."},
    {int32_t(0x887601CC), "DDERR_SURFACENOTATTACHED: The surface is not attached."},
    {int32_t(0x887602B4), "DDERR_TESTFINISHED: The test has finished."},
    {int32_t(0x887601D6), "DDERR_TOOBIGHEIGHT: The height is too large."},
    {int32_t(0x887601E0), "DDERR_TOOBIGSIZE: The size is too large."},
    {int32_t(0x887601EA), "DDERR_TOOBIGWIDTH: The width is too large."},
    {int32_t(0x80004001), "DDERR_UNSUPPORTED: The operation is not supported."},
    {int32_t(0x887601FE), "DDERR_UNSUPPORTEDFORMAT: The pixel format is not supported."},
    {int32_t(0x88760208), "DDERR_UNSUPPORTEDMASK: The bit mask is not supported."},
    {int32_t(0x8876024E), "DDERR_UNSUPPORTEDMODE: The display is in an unsupported mode."},
    {int32_t(0x88760219), "DDERR_VERTICALBLANKINPROGRESS: A vertical blank is in progress."},
    {int32_t(0x887602B7), "DDERR_VIDEONOTACTIVE: The video port is not active."},
    {int32_t(0x8876021C), "DDERR_WASSTILLDRAWING: The previous blit operation is still in progress."},
    {int32_t(0x8876024B), "DDERR_WRONGMODE: The surface was created in another display mode."},
    {int32_t(0x88760230), "DDERR_XALIGN: The rectangle is not horizontally aligned as required."},
};

} // namespace

// Walks the rows in order and answers the first match; a code missing from the table gets a
// zero-length text, so its log line ends after "failed: ".
const char* directDrawResultText(int32_t result)
{
    for (const ResultText& row : resultTexts)
        if (row.code == result)
            return row.text;
    return "";
}

// Counted from the array itself, so it follows rows added or removed.
int directDrawResultCount() { return int(std::size(resultTexts)); }

// Returns true only for a zero result; any nonzero code, positive ones included, is logged and
// reported as failure.
bool checkDirectDrawCall(const void* object, const char* label, const char* method, int32_t result, const char* file,
                         int line)
{
    if (result == 0)
        return true;
    // The address is cast to unsigned and printed as eight hex digits, so on 64-bit builds only
    // its low 32 bits appear; label surface and method Lock print as file(line) :
    // surface=address.Lock failed: text.
    logPrintf("%s(%d) : %s=%08x.%s failed: %s\n", file, line, label, unsigned(reinterpret_cast<uintptr_t>(object)),
              method, directDrawResultText(result));
    return false;
}
