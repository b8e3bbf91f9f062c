// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  botSaveBody,
  botToForm,
  commaList,
  formToBot,
  newFaqEntry,
  newFieldEntry,
  setFieldOptionsText,
} from '../../../views/settings/botForm.js'

describe('keywords text to patterns', () => {
  it.each([
    ['', []],
    [' , ,', []],
    ['환불', ['환불']],
    [' 환불 , 반품,,교환 ', ['환불', '반품', '교환']],
    ['a b,c', ['a b', 'c']],
  ])('%j gives %j', (text, patterns) => {
    expect(commaList(text)).toEqual(patterns)
  })

  it('keeps a rule whose keywords yield nothing', () => {
    const form = botToForm({})
    form.faq.push({ keywords: ' , ', reply: ' 답변 ' })
    expect(formToBot(form).faq).toEqual([{ patterns: [], reply: ' 답변 ' }])
  })
})

describe('field options', () => {
  it('keeps a select field’s non-empty options and drops them for other types', () => {
    const form = botToForm({})
    const select = newFieldEntry()
    select.type = 'select'
    setFieldOptionsText(select, '서울, ,부산,')
    const text = { ...newFieldEntry(), type: 'text', options: ['left', 'over'] }
    form.fields.push(select, text)
    const [savedSelect, savedText] = formToBot(form).prechat.fields
    expect(savedSelect.options).toEqual(['서울', '부산'])
    expect(savedText).not.toHaveProperty('options')
  })

  it('keeps a trailing comma in the field while the options list ignores it', () => {
    const entry = newFieldEntry()
    setFieldOptionsText(entry, 'a,')
    expect(entry.optionsText).toBe('a,')
    expect(entry.options).toEqual(['a'])
  })

  it('trims key and label and keeps entries left empty', () => {
    const form = botToForm({})
    form.fields.push({ ...newFieldEntry(), key: ' phone ', label: ' 전화 ', required: true }, newFieldEntry())
    expect(formToBot(form).prechat.fields).toEqual([
      { key: 'phone', label: '전화', type: 'text', required: true },
      { key: '', label: '', type: 'text', required: false },
    ])
  })
})

describe('bot form', () => {
  it('shows a site without a bot as an empty, switched-off form', () => {
    expect(botToForm(undefined)).toEqual({
      greetingMessage: '',
      afterHoursMessage: '',
      prechatEnabled: false,
      intro: '',
      submitLabel: '',
      fields: [],
      faq: [],
    })
  })

  it('round-trips a stored bot and drops members the form does not show', () => {
    const stored = {
      greetingMessage: '안녕하세요',
      afterHoursMessage: '지금은 상담 시간이 아닙니다',
      prechat: {
        enabled: true,
        intro: '안내',
        submitLabel: '채팅 시작',
        fields: [{ key: 'city', label: '도시', type: 'select', required: false, options: ['서울', '부산'] }],
      },
      faq: [{ patterns: ['환불', '반품'], reply: '환불은...' }],
      unknown: true,
    }
    const form = botToForm(stored)
    expect(form.faq[0].keywords).toBe('환불,반품')
    expect(form.fields[0].optionsText).toBe('서울,부산')
    const { unknown: _dropped, ...kept } = stored
    expect(formToBot(form)).toEqual(kept)
  })

  it('gives stored fields without options an empty list', () => {
    expect(botToForm({ prechat: { fields: [{ key: 'k', label: 'l', type: 'text', required: true }] } }).fields[0].options).toEqual([])
  })

  it('saves the site as loaded, leaving out members it lacked', () => {
    const bot = formToBot(botToForm({}))
    expect(botSaveBody({ id: 's', name: 'S', widget: { x: 1 } }, bot)).toEqual({ name: 'S', widget: { x: 1 }, bot })
  })

  it('new entries start empty', () => {
    expect(newFieldEntry()).toMatchObject({ key: '', label: '', type: 'text', required: false, options: [] })
    expect(newFaqEntry()).toEqual({ keywords: '', reply: '' })
  })
})
