// Links with target "_blank" to web, mail and telephone addresses open in the system's default handler.
(() => {
  const { invoke } = window.__TELVY__;
  const openable = /^(https?:\/\/|mailto:|tel:)/;
  const onClick = (event) => {
    const link = event.target instanceof Element ? event.target.closest("a") : null;
    if (!link || link.target !== "_blank") return;
    const address = link.href instanceof SVGAnimatedString ? link.href.baseVal : link.href;
    if (!address || !openable.test(address)) return;
    event.preventDefault();
    invoke("shell:open", { path: address }).catch((error) => console.warn("[shell open]", error));
  };
  const install = () => document.body.addEventListener("click", onClick);
  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", install, { once: true });
  } else {
    install();
  }
})();
