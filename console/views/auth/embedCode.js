// The three-line snippet that puts the chat widget on a site.
export function widgetEmbedCode(origin, licenseKey) {
  return [`<script src="${origin}/widget.js"`, `        data-license="${licenseKey}"`, `        async></script>`].join('\n')
}
