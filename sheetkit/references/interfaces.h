// The interfaces of file references, in slot order. Every method returns an
// HRESULT.
#pragma once

#include "sheetkit/persistence/interfaces.h"

// A persisted object that names one file and finds it again.
struct IOvSmFileReference : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmFileReference, "1FE1E2EE-EDCF-45E6-9824-EB48A0505C60")
  // Stores the path and its forms; null or empty clears the reference.
  virtual HRESULT STDMETHODCALLTYPE SetFileName(BSTR path) = 0;
  // The path as the sheet set now sees it, without an existence test.
  virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR* path) = 0;
  // The first stored form that names an existing file.
  virtual HRESULT STDMETHODCALLTYPE ResolveFileName(BSTR* path) = 0;
};

// For the database and the drawing-object references.
struct IOvSmFileReference_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmFileReference_Internal, "103D45C6-195D-41AA-AC6D-38051B96BF2A")
  // Stores the form relative to the data file's folder and derives the others.
  virtual HRESULT STDMETHODCALLTYPE SetRelativeFileName(BSTR relativePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRelativeFileName(BSTR* relativePath) = 0;
  // "FileName" as stored.
  virtual HRESULT STDMETHODCALLTYPE GetStoredFileName(BSTR* path) = 0;
};
