; A DOS .COM program that writes to the screen by every means a DOS tool
; has: DOS standard output, handle 2, BIOS teletype, and straight into
; video memory with its own colours; then it waits for a key, so that its
; screen can be read.
        org 100h
        mov ah, 09h
        mov dx, dos_text
        int 21h
        mov ah, 40h             ; handle 2, standard error
        mov bx, 2
        mov cx, error_text_end - error_text
        mov dx, error_text
        int 21h
        mov si, bios_text       ; BIOS teletype
.tty:   lodsb
        or al, al
        jz .video
        mov ah, 0Eh
        xor bx, bx
        int 10h
        jmp .tty
.video: mov ax, 0B800h          ; row 20, column 10: one cell per colour
        mov es, ax
        mov di, (20 * 80 + 10) * 2
        mov si, video_text
        mov ah, 1Eh             ; yellow on blue
.cell:  lodsb
        or al, al
        jz .done
        stosw
        add ah, 11h
        jmp .cell
.done:  mov ah, 00h             ; BIOS: wait for a key
        int 16h
        mov ax, 4C00h
        int 21h

dos_text db 'out line', 13, 10, '$'
error_text db 'error line', 13, 10
error_text_end:
bios_text db 'bios line', 13, 10, 0
video_text db 'COLOURS', 0
