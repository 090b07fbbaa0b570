; A DOS .COM program that works beside itself, as game tools do: it finds
; its own path where DOS leaves it (after the environment), reads
; BESIDE.DAT from that folder and writes BESIDE.LOG there: its own path, a
; space, then what it read. Exit code 2 when BESIDE.DAT is not there.
        org 100h
        mov es, [2Ch]           ; the environment: strings, an empty one, a count, the path
        xor si, si
next:   cmp byte [es:si], 0
        je found
skip:   inc si
        cmp byte [es:si-1], 0
        jne skip
        jmp next
found:  add si, 3               ; the empty string's zero and the count word
        mov di, own
        mov bx, own             ; just past the last backslash
copy:   mov al, [es:si]
        mov [di], al
        inc si
        inc di
        cmp al, '\'
        jne notsep
        mov bx, di
notsep: or al, al
        jnz copy
        dec di
        sub di, own
        mov [own_length], di
        mov [folder_end], bx
        push cs                 ; our own segment again, for the string moves
        pop es

        mov si, data_name       ; beside itself: BESIDE.DAT
        call name_beside
        mov ax, 3D00h           ; open for reading
        mov dx, name
        int 21h
        jc missing
        mov bx, ax
        mov ah, 3Fh             ; read
        mov cx, 64
        mov dx, data
        int 21h
        mov [data_length], ax
        mov ah, 3Eh
        int 21h

        mov si, log_name        ; beside itself: BESIDE.LOG
        call name_beside
        mov ah, 3Ch             ; create
        xor cx, cx
        mov dx, name
        int 21h
        jc missing
        mov bx, ax
        mov ah, 40h
        mov cx, [own_length]
        mov dx, own
        int 21h
        mov ah, 40h
        mov cx, 1
        mov dx, space
        int 21h
        mov ah, 40h
        mov cx, [data_length]
        mov dx, data
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
missing:
        mov ax, 4C02h
        int 21h

; name := the program's folder (up to its last backslash) + the name at si
name_beside:
        push si
        mov si, own
        mov di, name
.folder:
        cmp si, [folder_end]
        je .leaf
        movsb
        jmp .folder
.leaf:  pop si
.copy:  lodsb
        stosb
        or al, al
        jnz .copy
        ret

data_name db 'BESIDE.DAT', 0
log_name  db 'BESIDE.LOG', 0
space     db ' '
own_length  dw 0
data_length dw 0
folder_end  dw 0
own  times 80 db 0
name times 96 db 0
data times 64 db 0
