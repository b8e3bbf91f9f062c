// Rules of the bot tab: the form filled from a site's bot and the bot object built from the form.

export const FIELD_TYPES = Object.freeze(['text', 'email', 'select'])

// Comma-separated text as a list: pieces trimmed, empty pieces dropped.
export function commaList(text) {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
}

function fieldEntry(field) {
  const options = Array.isArray(field.options) ? [...field.options] : []
  return {
    key: field.key ?? '',
    label: field.label ?? '',
    type: field.type ?? 'text',
    required: field.required === true,
    options,
    // What the options field holds while the agent types in it (a trailing comma included).
    optionsText: options.join(','),
  }
}

export function newFieldEntry() {
  return fieldEntry({})
}

export function newFaqEntry() {
  return { keywords: '', reply: '' }
}

export function setFieldOptionsText(entry, text) {
  entry.optionsText = text
  entry.options = commaList(text)
}

export function botToForm(bot) {
  const prechat = bot?.prechat ?? {}
  return {
    greetingMessage: bot?.greetingMessage ?? '',
    afterHoursMessage: bot?.afterHoursMessage ?? '',
    prechatEnabled: prechat.enabled === true,
    intro: prechat.intro ?? '',
    submitLabel: prechat.submitLabel ?? '',
    fields: (prechat.fields ?? []).map(fieldEntry),
    faq: (bot?.faq ?? []).map((rule) => ({
      keywords: (rule.patterns ?? []).join(','),
      reply: rule.reply ?? '',
    })),
  }
}

export function formToBot(form) {
  return {
    greetingMessage: form.greetingMessage,
    afterHoursMessage: form.afterHoursMessage,
    prechat: {
      enabled: form.prechatEnabled,
      intro: form.intro,
      submitLabel: form.submitLabel,
      fields: form.fields.map((entry) => {
        const field = { key: entry.key.trim(), label: entry.label.trim(), type: entry.type, required: entry.required }
        if (entry.type === 'select') field.options = entry.options.filter((option) => option !== '')
        return field
      }),
    },
    faq: form.faq.map((entry) => ({ patterns: commaList(entry.keywords), reply: entry.reply })),
  }
}

// The site as last loaded, with the new bot; members absent from the loaded site stay absent.
export function botSaveBody(site, bot) {
  const body = {}
  for (const member of ['name', 'allowedOrigins', 'widget']) {
    if (site[member] !== undefined) body[member] = site[member]
  }
  body.bot = bot
  return body
}
