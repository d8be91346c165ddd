// Loading the module's PNG resources into image controls.
#pragma once

class TImage;

// Loads the PNG resource of type "PngType" named Name (in any case) from the module's own
// resources into Image's picture; a control that follows its picture's size takes the
// image's size. Raises EResNotFound "Resource NAME not found" when the module has no such
// resource and Exception with the decoder's error when the resource is not a valid PNG; the
// control then keeps the picture it had.
void LoadPngImage(TImage* Image, const char16_t* Name);
